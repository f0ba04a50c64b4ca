#pragma once

#include "platform/netfw/NetComponent.h"
#include "platform/netfw/SnapshotBuffer.h"
#include "platform/netfw/TransformSnapshot.h"

namespace sixdice {

// Carries a spawned body's world pose from the host to clients (dice, bust planks). The host sends a
// snapshot at `sendRate` while the pose changes beyond the epsilons since the last one sent, nothing
// while it rests, and the pose it came to rest in once more, reliably. A client plays the poses back
// `interpolationDelay` behind the host and only ever writes the entity's transform: whatever else
// moves the body (physics) must stay off on clients.
class NetworkTransform : public NetComponent {
public:
    enum class SnapshotKind { None, Moving, CameToRest };

    // Scene data, the same on every peer since they come from one template.
    float sendRate = 30.0f;
    float positionEpsilon = 0.001f;
    float rotationEpsilonDegrees = 0.1f;
    float interpolationDelay = 0.1f;

    // Host side, in the network send phase: what to send for this body now, if anything.
    SnapshotKind TakeSnapshot(double now, TransformSnapshot& snapshot);
    bool IsMoving() const { return moving_; }

    // Client side: a pose the host had at `hostTime`.
    void ReceiveSnapshot(double hostTime, const Vec3& position, const Quat& rotation, bool atRest);
    const SnapshotBuffer& Buffer() const { return buffer_; }

protected:
    void OnStartServer() override;
    void Update() override;

private:
    double SendInterval() const;

    // Host.
    Vec3 sentPosition_{0.0f};
    Quat sentRotation_ = IdentityQuat();
    double nextSendTime_ = 0.0;
    bool moving_ = false;
    bool warnedOutOfRange_ = false;
    // Client.
    SnapshotBuffer buffer_;
    bool settled_ = true;
};

}  // namespace sixdice
