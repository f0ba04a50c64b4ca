#include "table/DieAppearance.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "progression/DiceCollection.h"

namespace sixdice {

void DieAppearance::Start() {
    StartTask(UpdateAppearance(), "UpdateAppearance");
}

FrameTask DieAppearance::UpdateAppearance() {
    // On a client the id comes with the die's synchronised state, possibly after the die itself.
    if (collectibleDieId.Get().empty()) {
        co_await WaitUntil([this] { return !collectibleDieId.Get().empty(); });
    }
    const bool hasDice = allDiceCollection != nullptr && (!allDiceCollection->collectibleDice.empty() ||
                                                          allDiceCollection->defaultDie != nullptr);
    if (!hasDice) {
        // Still ready, so the die gets a phantom and can be played in the renderer's plain look.
        Log::Error("DieAppearance: \"" + GetEntity().name +
                   "\" has no dice catalogue; it keeps its plain look");
    } else {
        appliedLook = &allDiceCollection->GetDieById(collectibleDieId.Get());
    }
    ready = true;
}

}  // namespace sixdice
