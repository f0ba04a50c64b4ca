#include "table/InBoundsLayerHandler.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "table/Constants.h"
#include "table/TableNetwork.h"

namespace sixdice {

void InBoundsLayerHandler::Start() {
    inBoundsArea = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_AREA);
    inBoundsObject = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT);
    notInBoundsObject = Constants::NameToLayer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT);
    GetEntity().layer = notInBoundsObject;
}

void InBoundsLayerHandler::OnTriggerEnter(BoxCollider& other) {
    if (!TableNetwork::Current().IsHost() || other.GetEntity().layer != inBoundsArea) {
        return;
    }
    // Not cancelled by a later exit: a die that bounces out and back ends up in bounds.
    StartTask(SyncInBoundsAfterDelay());
}

void InBoundsLayerHandler::OnTriggerExit(BoxCollider& other) {
    if (!TableNetwork::Current().IsHost() || other.GetEntity().layer != inBoundsArea) {
        return;
    }
    RpcSyncLayer(notInBoundsObject);
}

FrameTask InBoundsLayerHandler::SyncInBoundsAfterDelay() {
    // Scaled by the time scale so it lasts half a second of real time at any non-zero scale.
    co_await WaitForSeconds(GetScene().Time().timeScale * 0.5);
    RpcSyncLayer(inBoundsObject);
}

void InBoundsLayerHandler::RpcSyncLayer(int newLayer) {
    TableNetwork& network = TableNetwork::Current();
    if (!network.IsHost()) {
        Log::Error("RPC Function RpcSyncLayer called on client.");
        return;
    }
    network.SendRpcSyncLayer(*this, newLayer);
}

void InBoundsLayerHandler::ReceiveRpcSyncLayer(int newLayer) {
    GetEntity().layer = newLayer;
}

}  // namespace sixdice
