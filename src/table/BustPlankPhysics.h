#pragma once

#include "platform/audio/AudioOutput.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sixdice {

class RigidBody;

// The board flung across the table when its player busts; it rests kinematic at its start pose.
class BustPlankPhysics : public Component {
public:
    // Speed change along the plank's right axis.
    float throwForce = 0.0f;
    // Base angular velocity change.
    Vec3 throwSpin{0.0f};
    Vec3 iPosition{0.0f};
    Quat iRotation = IdentityQuat();
    RigidBody* rb = nullptr;
    AudioClipPtr throwClip;

    // Host only.
    void Throw();
    // Client call: sent by the host, played on every client.
    void RpcPlayThrowClip();
    void ReceiveRpcPlayThrowClip();

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace sixdice
