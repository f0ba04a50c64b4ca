/*
 * Builds the settings card and wires its controls to a SettingsMenu. The rows come first, then the
 * page and menu components on the same card, and the listeners last, because they capture pointers
 * to those parts. A choice goes from a control's signal to the menu, which applies and stores it;
 * the coach row bypasses the menu and stores its own value.
 */
#include "ui/settings/SettingsPageBuilder.h"

#include <string>

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/Slider.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/coach/CoachSetting.h"
#include "ui/pages/CanvasPage.h"
#include "ui/settings/SettingsMenu.h"
#include "ui/widgets/MultiSelect.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {
constexpr Vec2 CARD_SIZE{500.0f, 856.0f};
constexpr Vec2 BUTTON_SIZE{380.0f, theme::BUTTON_HEIGHT};
constexpr float FIRST_ROW = 132.0f;
// Rows start at 132, 268, 404 and 540; at a row height of 118 that leaves 18 units between them,
// and the last ends at 658.
constexpr float ROW_STEP = 136.0f;
constexpr float SLIDER_HEIGHT = theme::MIN_TAP_SIZE;
constexpr float HANDLE_SIZE = 52.0f;

// valueLabel is an out parameter; its text stays empty until a listener set up in
// BuildSettingsPage writes the number.
ui2d::Slider& AddVolumeSlider(Entity& card, float top, ui2d::TextLabel*& valueLabel) {
    Entity& row = widgets::AddPinned(card, "VolumeRow", Vec2(0.5f, 0.0f),
                                     Vec2(OPTION_ROW_WIDTH, OPTION_ROW_HEIGHT), Vec2(0.0f, top));
    Entity& header = widgets::AddPinned(row, "Header", Vec2(0.0f), Vec2(OPTION_ROW_WIDTH - 80.0f, 34.0f));
    widgets::AddLabel(header, "Sound Effects", theme::BODY_FONT, theme::TEXT_MUTED).align =
        ui2d::TextAlign::Left;
    Entity& value = widgets::AddPinned(row, "Value", Vec2(1.0f, 0.0f), Vec2(80.0f, 34.0f));
    valueLabel = &widgets::AddLabel(value, "", theme::BODY_FONT, theme::GOLD);
    valueLabel->align = ui2d::TextAlign::Right;

    // Half a handle in from each end of the row, so the handle at 0 or at 10 stays on the page.
    Entity& track = widgets::AddPinned(row, "VolumeSlider", Vec2(0.0f),
                                       Vec2(OPTION_ROW_WIDTH - HANDLE_SIZE, SLIDER_HEIGHT),
                                       Vec2(HANDLE_SIZE * 0.5f, 42.0f));
    // The whole tap-sized strip takes the drag; the groove drawn in it is thinner.
    auto& hit = track.AddComponent<ui2d::Image>();
    // Invisible, yet this image catches the drag; the groove, fill and handle switch their
    // raycasts off so that they do not take it instead.
    hit.color = ui2d::Color{0.0f, 0.0f, 0.0f, 0.0f};
    Entity& groove = widgets::AddPinned(track, "Groove", Vec2(0.0f, 0.5f), Vec2(OPTION_ROW_WIDTH, 16.0f));
    // With both ends anchored the groove follows the track, so a width delta of 0 makes it 400
    // units wide, not the 452 passed above.
    groove.GetComponent<ui2d::RectTransform>()->anchorMax = Vec2(1.0f, 0.5f);
    groove.GetComponent<ui2d::RectTransform>()->sizeDelta = Vec2(0.0f, 16.0f);
    auto& grooveImage = groove.AddComponent<ui2d::Image>();
    grooveImage.color = theme::PANEL_INSET;
    grooveImage.cornerRadius = 8.0f;
    grooveImage.raycastTarget = false;
    Entity& fill = widgets::AddStretched(groove, "Fill");
    auto& fillImage = fill.AddComponent<ui2d::Image>();
    fillImage.color = theme::PRIMARY;
    fillImage.cornerRadius = 8.0f;
    fillImage.raycastTarget = false;
    Entity& handle = widgets::AddPinned(track, "Handle", Vec2(0.0f, 0.5f), Vec2(HANDLE_SIZE));
    // Centres the handle on its value's point, so at 0 it reaches 26 units left of the track, into
    // the space kept free there.
    handle.GetComponent<ui2d::RectTransform>()->pivot = Vec2(0.5f);
    auto& handleImage = handle.AddComponent<ui2d::Image>();
    handleImage.color = theme::TEXT;
    handleImage.cornerRadius = HANDLE_SIZE / 2.0f;
    handleImage.raycastTarget = false;

    auto& slider = track.AddComponent<ui2d::Slider>();
    slider.targetGraphic = &handleImage;
    slider.fillRect = fill.GetComponent<ui2d::RectTransform>();
    slider.handleRect = handle.GetComponent<ui2d::RectTransform>();
    slider.wholeNumbers = true;
    return slider;
}
}  // namespace

SettingsScreen BuildSettingsPage(Entity& pagesLayer, TabManager* tabManager) {
    SettingsScreen built;
    Entity& card = widgets::AddPageCard(pagesLayer, "SettingsPage", CARD_SIZE);
    built.entity = &card;
    widgets::AddCardTitle(card, "Settings");

    built.shadows = AddMultiSelectRow(card, "ShadowsRow", "Shadows", {"On", "Off"}, FIRST_ROW);
    built.volume = &AddVolumeSlider(card, FIRST_ROW + ROW_STEP, built.volumeValue);
    built.controls = AddMultiSelectRow(card, "ControlsRow", "Roll and Pass buttons",
                                       {"Classic", "Left Hand", "Right Hand"}, FIRST_ROW + 2.0f * ROW_STEP);
    // Off is both option 0 and value 0, and so is the default. The null store selects the game's
    // default one.
    built.coach = AddAutomaticOptionRow(card, "CoachRow", "Coach: chance to win, hints", std::string(CoachSetting::KEY),
                                        0, {{"Off", 0}, {"On", 1}}, FIRST_ROW + 3.0f * ROW_STEP, nullptr);
    built.close = widgets::AddButton(card, "CloseButton", "Done", widgets::PrimaryButton(), Vec2(0.5f, 1.0f),
                                     BUTTON_SIZE, Vec2(0.0f, -40.0f));

    // Needs the card already in its place: the page works out its hidden and visible positions
    // from there when it is created.
    built.page = &widgets::AddSlidingPage(card);
    built.menu = &card.AddComponent<SettingsMenu>();
    SettingsMenu* menu = built.menu;
    menu->shadowMultiSelect = built.shadows.multiSelect;
    menu->controlsMultiSelect = built.controls.multiSelect;
    menu->volumeSlider = built.volume;
    menu->tabManager = tabManager;
    built.volume->maxValue = static_cast<float>(menu->maxVolume);

    ui2d::TextLabel* value = built.volumeValue;
    ui2d::Slider* slider = built.volume;
    // Captures the two pointers by value, since a reference to the local struct could dangle after
    // the return.
    const auto showValue = [value, slider] {
        value->text = std::to_string(static_cast<int>(slider->Value()));
    };
    built.volume->m_OnValueChanged.AddListener([menu, showValue](float) {
        menu->OnVolumeChanged();
        showValue();
    });
    menu->m_VolumeShown.AddListener(showValue);
    // The index follows the label order: On is 0 and gives true, Off is 1 and gives false, so
    // swapping the labels would invert the setting.
    built.shadows.multiSelect->m_OnSelect.AddListener([menu](int index) { menu->SetShadows(index == 0); });
    built.controls.multiSelect->m_OnSelect.AddListener([menu](int index) { menu->SetControls(index); });
    CanvasPage* page = built.page;
    built.close.button->m_OnClick.AddListener([page] { page->Hide(); });
    return built;
}

}  // namespace sixdice
