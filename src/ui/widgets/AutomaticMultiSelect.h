#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace sixdice {

class PrefsStore;

struct IntOption {
    std::string label;
    int intValue = 0;
};

using MyIntEvent = Signal<int>;

// An option selector bound to one PrefsStore key: it starts on the option whose value is stored and
// stores the value of every option chosen. The images on its entity and below are the options'
// highlights, one per option in order.
class AutomaticMultiSelect : public Component {
public:
    std::string playerPrefsKey;
    std::string header;
    int defaultOption = 0;
    std::vector<IntOption> options;
    int currentOption = 0;
    MyIntEvent m_optionChanged;
    // Null: the game's default store.
    PrefsStore* prefs = nullptr;

    void UpdateUI(int optionIndex);
    // The option buttons.
    void TriggerOptionChange(int optionIndex);
    void HandleOptionChanged(int optionIndex);

protected:
    void Start() override;

private:
    PrefsStore& Store() const;

    ScopedListener changedListener_;
};

}  // namespace sixdice
