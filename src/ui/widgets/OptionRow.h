#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "ui/widgets/AutomaticMultiSelect.h"
#include "ui/widgets/WidgetFactory.h"

namespace sixdice {

class AutomaticMultiSelect;
class Entity;
class MultiSelect;
class PrefsStore;

// A titled row of option buttons, for the settings and the custom-game pages.
struct OptionRow {
    Entity* entity = nullptr;
    ui2d::TextLabel* header = nullptr;
    std::vector<widgets::ButtonParts> buttons;
    // One of the two, after the row's kind.
    AutomaticMultiSelect* automatic = nullptr;
    MultiSelect* multiSelect = nullptr;
};

inline constexpr float OPTION_ROW_HEIGHT = 118.0f;
inline constexpr float OPTION_ROW_WIDTH = 452.0f;

// A row that keeps its choice under `prefsKey` by itself.
OptionRow AddAutomaticOptionRow(Entity& card, const std::string& name, const std::string& header,
                                const std::string& prefsKey, int defaultOption,
                                const std::vector<IntOption>& options, float top,
                                PrefsStore* prefs = nullptr);
// A row whose choice its page applies and stores (listen to multiSelect->m_OnSelect).
OptionRow AddMultiSelectRow(Entity& card, const std::string& name, const std::string& header,
                            const std::vector<std::string>& labels, float top);

}  // namespace sixdice
