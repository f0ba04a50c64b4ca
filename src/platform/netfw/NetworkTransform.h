#pragma once

#include "platform/netfw/NetComponent.h"
#include "platform/netfw/SnapshotBuffer.h"
#include "platform/netfw/TransformSnapshot.h"

namespace sixdice {

// Carries a spawned body's world pose from the host to clients (dice, bust planks). The host takes a
// snapshot at `sendRate`; a client is sent those that differ from what it acknowledged holding, so a
// resting body costs nothing once its resting pose has arrived. A client plays the poses back
// `interpolationDelay` behind the host and only ever writes the entity's transform: whatever else
// moves the body (physics) must stay off on clients.
class NetworkTransform : public NetComponent {
public:
    // Scene data, the same on every peer since they come from one template.
    float sendRate = 30.0f;
    float positionEpsilon = 0.001f;
    float rotationEpsilonDegrees = 0.1f;
    float interpolationDelay = 0.1f;

    // Host side, in the network send phase: false until this body's next send is due; then its pose
    // for the wire, held and at rest while it moved no further than the epsilons since the last one.
    bool TakeSnapshot(double now, TransformSnapshot& snapshot);
    bool IsMoving() const { return moving_; }
    // Whether it ever left the pose its spawn carried to every client.
    bool HasMoved() const { return hasMoved_; }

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
    bool hasMoved_ = false;
    bool warnedOutOfRange_ = false;
    // Client.
    SnapshotBuffer buffer_;
    bool settled_ = true;
};

}  // namespace sixdice
