#pragma once

#include <cstdint>

#include "platform/core/FrameTask.h"
#include "platform/netfw/NetComponent.h"
#include "platform/physics/PhysicsListener.h"

namespace sixdice {

// Keeps a die's layer telling whether it lies inside the play area, which makes it tappable. The
// host decides from its triggers; every client takes the layer it sends.
class InBoundsLayerHandler : public NetComponent, public PhysicsListener {
public:
    static constexpr std::uint32_t RPC_SYNC_LAYER = 0x42C0E92D;

    int inBoundsArea = -1;
    int inBoundsObject = -1;
    int notInBoundsObject = -1;

    InBoundsLayerHandler();

    // Sender: host only; a client logs the refusal and sends nothing.
    void CallRpcSyncLayer(int newLayer);
    // Client-call body, run on every client.
    void RpcSyncLayer(int newLayer);

    void OnTriggerEnter(BoxCollider& other) override;
    void OnTriggerExit(BoxCollider& other) override;

protected:
    void Start() override;

private:
    FrameTask SyncInBoundsAfterDelay();
};

}  // namespace sixdice
