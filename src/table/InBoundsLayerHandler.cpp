#include "table/InBoundsLayerHandler.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "table/Constants.h"

namespace sixdice {

InBoundsLayerHandler::InBoundsLayerHandler() {
    RegisterRemoteCallsOnce<InBoundsLayerHandler>(
        "InBoundsLayerHandler", [](RemoteCallTable<InBoundsLayerHandler>& calls) {
            calls.ClientCall(RPC_SYNC_LAYER, "RpcSyncLayer", &InBoundsLayerHandler::RpcSyncLayer);
        });
}

void InBoundsLayerHandler::Start() {
    inBoundsArea = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_AREA);
    inBoundsObject = Constants::NameToLayer(Constants::LAYERS::IN_BOUNDS_OBJECT);
    notInBoundsObject = Constants::NameToLayer(Constants::LAYERS::NOT_IN_BOUNDS_OBJECT);
    GetEntity().layer = notInBoundsObject;
}

void InBoundsLayerHandler::OnTriggerEnter(BoxCollider& other) {
    if (!HasAuthority() || other.GetEntity().layer != inBoundsArea) {
        return;
    }
    // Not cancelled by a later exit: a die that bounces out and back ends up in bounds.
    StartTask(SyncInBoundsAfterDelay());
}

void InBoundsLayerHandler::OnTriggerExit(BoxCollider& other) {
    if (!HasAuthority() || other.GetEntity().layer != inBoundsArea) {
        return;
    }
    CallRpcSyncLayer(notInBoundsObject);
}

FrameTask InBoundsLayerHandler::SyncInBoundsAfterDelay() {
    // Scaled by the time scale so it lasts half a second of real time at any non-zero scale.
    co_await WaitForSeconds(GetScene().Time().timeScale * 0.5);
    CallRpcSyncLayer(inBoundsObject);
}

void InBoundsLayerHandler::CallRpcSyncLayer(int newLayer) {
    SendClientCall(RPC_SYNC_LAYER, &InBoundsLayerHandler::RpcSyncLayer, newLayer);
}

void InBoundsLayerHandler::RpcSyncLayer(int newLayer) {
    GetEntity().layer = newLayer;
}

}  // namespace sixdice
