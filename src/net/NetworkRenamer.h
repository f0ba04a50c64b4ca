#pragma once

#include "platform/netfw/NetComponent.h"

namespace sixdice {

// Readable names for networked entities: no "(Clone)", and " (with authority)" where this process
// drives the entity, so the two ends of a session tell their copies apart.
class NetworkRenamer : public NetComponent {
protected:
    void Start() override;
};

}  // namespace sixdice
