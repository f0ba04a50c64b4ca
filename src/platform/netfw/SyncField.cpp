/*
 * Ties a field to its owner, which hands out its bit and collects its changes.
 */
#include "platform/netfw/SyncField.h"

#include "platform/netfw/NetComponent.h"

namespace sixdice {

SyncFieldBase::SyncFieldBase(NetComponent& owner) : owner_(owner), bit_(owner.RegisterSyncField(*this)) {}

void SyncFieldBase::MarkDirty() {
    owner_.SetDirtyBit(bit_);
}

}  // namespace sixdice
