#pragma once

#include <string>

#include "platform/core/FrameTask.h"
#include "platform/netfw/NetComponent.h"

namespace sixdice {

class CollectibleDie;
class DiceCollection;

// The die's collectible look, applied on every peer once its catalogue id has arrived.
class DieAppearance : public NetComponent {
public:
    const DiceCollection* allDiceCollection = nullptr;
    SyncField<std::string> collectibleDieId{*this};
    bool ready = false;

    // The look the renderer draws the die's mesh with; null until ready.
    const CollectibleDie* AppliedLook() const { return appliedLook; }

    FrameTask UpdateAppearance();

protected:
    void Start() override;

private:
    const CollectibleDie* appliedLook = nullptr;
};

}  // namespace sixdice
