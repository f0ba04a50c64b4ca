#pragma once

#include <cstdint>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Math.h"
#include "platform/netfw/NetComponent.h"

namespace sixdice {

class RigidBody;

// The board flung across the table when its player busts; it rests kinematic at its start pose.
// Only the host moves it; clients see the pose it sends and play the throw's sound.
class BustPlankPhysics : public NetComponent {
public:
    static constexpr std::uint32_t RPC_PLAY_THROW_CLIP = 0xB3471CF3;

    // Speed change along the plank's right axis.
    float throwForce = 0.0f;
    // Base angular velocity change.
    Vec3 throwSpin{0.0f};
    Vec3 iPosition{0.0f};
    Quat iRotation = IdentityQuat();
    RigidBody* rb = nullptr;
    AudioClipPtr throwClip;

    BustPlankPhysics();

    // Host only.
    void Throw();
    // Sender: host only; a client logs the refusal and sends nothing.
    void CallRpcPlayThrowClip();
    // Client-call body, run on every client.
    void RpcPlayThrowClip();

protected:
    void Awake() override;
    void Start() override;
    void OnStartClient() override;
};

}  // namespace sixdice
