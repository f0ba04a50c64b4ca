/*
 * Builds titled rows of equally wide buttons and wires each click to the component that handles
 * the choice. Both builders start from AddRow and share the arithmetic for a button's size and
 * place. The automatic row keeps its rings in a layer of their own and hands the key and options
 * to an AutomaticMultiSelect. The other row has a ring inside each button and a MultiSelect that
 * is given the list of buttons.
 */
#include "ui/widgets/OptionRow.h"

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/widgets/MultiSelect.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {
constexpr float HEADER_HEIGHT = 34.0f;
constexpr float BUTTON_TOP = 42.0f;
constexpr float BUTTON_HEIGHT = theme::MIN_TAP_SIZE;
constexpr float BUTTON_GAP = 14.0f;
const Vec2 TOP_LEFT(0.0f, 0.0f);

// Takes the gaps off the row width and shares out the rest: two buttons get (452 - 14) / 2 = 219
// units each. The count is a divisor, so the result means nothing for an empty row; the builders
// use it only inside loops that then do not run.
Vec2 ButtonSize(size_t count) {
    const float n = static_cast<float>(count);
    return Vec2((OPTION_ROW_WIDTH - BUTTON_GAP * (n - 1.0f)) / n, BUTTON_HEIGHT);
}

// Measured from the row's left edge, one width and one gap per step: the second of two buttons
// starts at 219 + 14 = 233.
Vec2 ButtonPlace(size_t index, size_t count) {
    return Vec2(static_cast<float>(index) * (ButtonSize(count).x + BUTTON_GAP), BUTTON_TOP);
}

OptionRow AddRow(Entity& card, const std::string& name, const std::string& header, float top) {
    OptionRow row;
    row.entity = &widgets::AddPinned(card, name, Vec2(0.5f, 0.0f), Vec2(OPTION_ROW_WIDTH, OPTION_ROW_HEIGHT),
                                     Vec2(0, top));
    Entity& title =
        widgets::AddPinned(*row.entity, "Header", TOP_LEFT, Vec2(OPTION_ROW_WIDTH, HEADER_HEIGHT));
    row.header = &widgets::AddLabel(title, header, theme::BODY_FONT, theme::TEXT_MUTED);
    row.header->align = ui2d::TextAlign::Left;
    return row;
}
}  // namespace

OptionRow AddAutomaticOptionRow(Entity& card, const std::string& name, const std::string& header,
                                const std::string& prefsKey, int defaultOption,
                                const std::vector<IntOption>& options, float top, PrefsStore* prefs) {
    OptionRow row = AddRow(card, name, header, top);
    // The marks sit under the buttons, so the ring shows round the chosen one's edge.
    Entity& marks = widgets::AddStretched(*row.entity, "Marks");
    Entity& buttons = widgets::AddStretched(*row.entity, "Options");
    const Vec2 size = ButtonSize(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
        // AddOptionRing makes the ring 10 units larger than the button but leaves its position
        // alone, so the corner moves back by 5 on both axes to keep it centred. This 5 has to
        // match RING_WIDTH in WidgetFactory.cpp.
        widgets::AddOptionRing(marks, "Mark " + options[i].label, TOP_LEFT, size,
                               ButtonPlace(i, options.size()) - Vec2(5.0f));
        widgets::ButtonStyle style = widgets::SecondaryButton();
        style.fontSize = theme::BODY_FONT;
        row.buttons.push_back(widgets::AddButton(buttons, options[i].label + "Option", options[i].label,
                                                 style, TOP_LEFT, size, ButtonPlace(i, options.size())));
    }
    auto& select = marks.AddComponent<AutomaticMultiSelect>();
    select.playerPrefsKey = prefsKey;
    select.header = header;
    select.defaultOption = defaultOption;
    select.options = options;
    select.prefs = prefs;
    row.automatic = &select;
    for (size_t i = 0; i < row.buttons.size(); ++i) {
        AutomaticMultiSelect* target = &select;
        const int index = static_cast<int>(i);
        // The listener holds a plain pointer, so the component has to be alive whenever the button
        // can be clicked.
        row.buttons[i].button->m_OnClick.AddListener([target, index] { target->TriggerOptionChange(index); });
    }
    return row;
}

OptionRow AddMultiSelectRow(Entity& card, const std::string& name, const std::string& header,
                            const std::vector<std::string>& labels, float top) {
    OptionRow row = AddRow(card, name, header, top);
    const Vec2 size = ButtonSize(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        row.buttons.push_back(widgets::AddOptionButton(*row.entity, labels[i] + "Option", labels[i], TOP_LEFT,
                                                       size, ButtonPlace(i, labels.size())));
    }
    auto& select = row.entity->AddComponent<MultiSelect>();
    // The order must follow the labels, because the index a click passes to Select picks the
    // button from this list.
    for (const widgets::ButtonParts& parts : row.buttons) {
        select.buttons.push_back(parts.button);
    }
    row.multiSelect = &select;
    for (size_t i = 0; i < row.buttons.size(); ++i) {
        MultiSelect* target = &select;
        const int index = static_cast<int>(i);
        row.buttons[i].button->m_OnClick.AddListener([target, index] { target->Select(index); });
    }
    return row;
}

}  // namespace sixdice
