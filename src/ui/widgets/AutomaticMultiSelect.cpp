/*
 * Keeps a row of option highlights in step with one stored integer. Start turns the stored value
 * into an option index, and from then on TriggerOptionChange raises m_optionChanged, whose own
 * listener HandleOptionChanged moves the highlight and saves.
 */
#include "ui/widgets/AutomaticMultiSelect.h"

#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/ui2d/Image.h"
#include "ui/common/Hierarchy.h"

namespace sixdice {

PrefsStore& AutomaticMultiSelect::Store() const {
    return prefs != nullptr ? *prefs : PrefsStore::Default();
}

void AutomaticMultiSelect::Start() {
    const int stored = Store().GetInt(playerPrefsKey, defaultOption);
    // No option for the stored value: no highlight, and the index stays out of range.
    currentOption = -1;
    // Matches on the option's value, not its place: with values 10, 20 and 30, a stored 20 selects
    // index 1. The first match wins if values repeat.
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i].intValue == stored) {
            currentOption = static_cast<int>(i);
            break;
        }
    }
    // Connected after the stored option is found. Keeping the listener in a member ties the
    // connection to this component's lifetime.
    changedListener_ = ScopedListener(m_optionChanged, [this](int index) { HandleOptionChanged(index); });
    UpdateUI(currentOption);
}

void AutomaticMultiSelect::UpdateUI(int optionIndex) {
    const std::vector<ui2d::Image*> images = CollectInChildren<ui2d::Image>(GetEntity());
    for (ui2d::Image* image : images) {
        image->SetEnabled(false);
    }
    // An index of -1 or one past the images leaves every highlight off.
    if (optionIndex >= 0 && static_cast<size_t>(optionIndex) < images.size()) {
        images[static_cast<size_t>(optionIndex)]->SetEnabled(true);
    }
}

void AutomaticMultiSelect::TriggerOptionChange(int optionIndex) {
    // Choosing the current option again raises no signal and writes nothing.
    if (optionIndex != currentOption) {
        currentOption = optionIndex;
        m_optionChanged.Invoke(optionIndex);
    }
}

void AutomaticMultiSelect::HandleOptionChanged(int optionIndex) {
    if (optionIndex < 0 || static_cast<size_t>(optionIndex) >= options.size()) {
        Log::Error("AutomaticMultiSelect " + playerPrefsKey + ": no option " + std::to_string(optionIndex));
        return;
    }
    UpdateUI(optionIndex);
    Store().SetInt(playerPrefsKey, options[static_cast<size_t>(optionIndex)].intValue);
    // A choice survives the game being killed.
    Store().Flush();
}

}  // namespace sixdice
