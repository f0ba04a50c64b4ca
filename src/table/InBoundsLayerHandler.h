#pragma once

#include "platform/core/Component.h"
#include "platform/core/FrameTask.h"
#include "platform/physics/PhysicsListener.h"

namespace sixdice {

// Keeps a die's layer telling whether it lies inside the play area, which makes it tappable.
class InBoundsLayerHandler : public Component, public PhysicsListener {
public:
    int inBoundsArea = -1;
    int inBoundsObject = -1;
    int notInBoundsObject = -1;

    // Client call: sent by the host, applied on every client.
    void RpcSyncLayer(int newLayer);
    void ReceiveRpcSyncLayer(int newLayer);

    void OnTriggerEnter(BoxCollider& other) override;
    void OnTriggerExit(BoxCollider& other) override;

protected:
    void Start() override;

private:
    FrameTask SyncInBoundsAfterDelay();
};

}  // namespace sixdice
