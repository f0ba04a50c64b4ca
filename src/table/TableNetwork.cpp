/*
 * Keeps the one network object that table components send through, with a local host as the
 * fallback whose calls run the receiver directly.
 */
#include "table/TableNetwork.h"

#include "table/BustPlankPhysics.h"
#include "table/InBoundsLayerHandler.h"

namespace sixdice {

namespace {
TableNetwork*& CurrentSlot() {
    static TableNetwork* network = nullptr;
    return network;
}
}  // namespace

TableNetwork& TableNetwork::Current() {
    if (CurrentSlot() == nullptr) {
        static LocalTableNetwork localHost;
        return localHost;
    }
    return *CurrentSlot();
}

// Stores the pointer without owning it; passing null brings the local host back.
void TableNetwork::SetCurrent(TableNetwork* network) {
    CurrentSlot() = network;
}

void LocalTableNetwork::SendRpcPlayThrowClip(BustPlankPhysics& plank) {
    plank.ReceiveRpcPlayThrowClip();
}

void LocalTableNetwork::SendRpcSyncLayer(InBoundsLayerHandler& handler, int newLayer) {
    handler.ReceiveRpcSyncLayer(newLayer);
}

}  // namespace sixdice
