#include "ui/builders/InGameControlsBuilder.h"

#include <string>

#include "platform/core/Entity.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/RectTransform.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/controls/SettingsPauseButton.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/pages/CanvasShowable.h"
#include "ui/widgets/Theme.h"

namespace sixdice {

namespace {

constexpr float TAB_HEIGHT = 112.0f;
constexpr float TAB_GAP = 20.0f;
constexpr float CLASSIC_TAB_WIDTH = 234.0f;
constexpr float SIDE_TAB_WIDTH = 210.0f;
constexpr float BOTTOM_MARGIN = 28.0f;

// Authored at the hidden place below the screen; the showable's offset brings it up to `visible`.
TabButton& AddTab(Entity& parent, const std::string& name, const std::string& text,
                  const widgets::ButtonStyle& style, Vec2 anchor, float width, Vec2 visible) {
    const Vec2 hidden = visible + Vec2(0.0f, TAB_SLIDE_DISTANCE);
    widgets::ButtonParts parts =
        widgets::AddButton(parent, name, text, style, anchor, Vec2(width, TAB_HEIGHT), hidden);
    ShowableSettings slide;
    slide.showOffset = visible - hidden;
    slide.animDuration = theme::TAB_SLIDE_SECONDS;
    slide.movementCurve = widgets::SlideCurve();
    slide.isShowing = false;
    parts.entity->AddComponent<CanvasShowable>(slide);
    return parts.entity->AddComponent<TabButton>();
}

widgets::ButtonStyle RollStyle() {
    widgets::ButtonStyle style = widgets::PrimaryButton();
    style.fontSize = theme::TAB_FONT;
    return style;
}

widgets::ButtonStyle PassStyle() {
    widgets::ButtonStyle style = widgets::AccentButton();
    style.fontSize = theme::TAB_FONT;
    return style;
}

}  // namespace

InGameControls BuildInGameControls(Entity& hudLayer, CanvasPage* settingsPage, CanvasPage* pausePage) {
    InGameControls built;

    Entity& ribbon =
        widgets::AddPinned(hudLayer, "Ribbon", Vec2(0.5f, 0.0f), Vec2(theme::REFERENCE_WIDTH, 112.0f));
    built.ribbon = &ribbon;
    built.settingsPauseButton = &ribbon.AddComponent<SettingsPauseButton>();
    built.settingsPauseButton->settingsMenu = settingsPage;
    built.settingsPauseButton->pauseMenu = pausePage;
    built.pauseButton = widgets::AddButton(ribbon, "PauseButton", "II", widgets::SecondaryButton(),
                                           Vec2(0.0f, 0.5f), Vec2(84.0f, 80.0f), Vec2(theme::MARGIN, 0.0f));
    built.settingsButton =
        widgets::AddButton(ribbon, "SettingsButton", "Settings", widgets::SecondaryButton(), Vec2(1.0f, 0.5f),
                           Vec2(180.0f, 80.0f), Vec2(-theme::MARGIN, 0.0f));
    built.settingsButton.label->fontSize = theme::BODY_FONT;
    SettingsPauseButton* ribbonButtons = built.settingsPauseButton;
    built.pauseButton.button->m_OnClick.AddListener([ribbonButtons] { ribbonButtons->ShowPause(); });
    built.settingsButton.button->m_OnClick.AddListener([ribbonButtons] { ribbonButtons->ShowSettings(); });

    Entity& tabs = widgets::AddStretched(hudLayer, "Tabs");
    const float bottom = -BOTTOM_MARGIN;
    const float upper = bottom - TAB_HEIGHT - TAB_GAP;
    const Vec2 bottomLeft(0.0f, 1.0f);
    const Vec2 bottomRight(1.0f, 1.0f);
    built.classicRoll = &AddTab(tabs, "ClassicRoll", "Roll", RollStyle(), bottomLeft, CLASSIC_TAB_WIDTH,
                                Vec2(theme::MARGIN, bottom));
    built.classicPass = &AddTab(tabs, "ClassicPass", "Pass", PassStyle(), bottomRight, CLASSIC_TAB_WIDTH,
                                Vec2(-theme::MARGIN, bottom));
    // One-handed layouts keep Roll, the common move, in the corner under the thumb and Pass above it.
    built.rightRoll = &AddTab(tabs, "RightRoll", "Roll", RollStyle(), bottomRight, SIDE_TAB_WIDTH,
                              Vec2(-theme::MARGIN, bottom));
    built.rightPass = &AddTab(tabs, "RightPass", "Pass", PassStyle(), bottomRight, SIDE_TAB_WIDTH,
                              Vec2(-theme::MARGIN, upper));
    built.leftRoll = &AddTab(tabs, "LeftRoll", "Roll", RollStyle(), bottomLeft, SIDE_TAB_WIDTH,
                             Vec2(theme::MARGIN, bottom));
    built.leftPass = &AddTab(tabs, "LeftPass", "Pass", PassStyle(), bottomLeft, SIDE_TAB_WIDTH,
                             Vec2(theme::MARGIN, upper));

    built.tabManager = &tabs.AddComponent<TabManager>();
    built.tabManager->classicRollButton = built.classicRoll;
    built.tabManager->classicPassButton = built.classicPass;
    built.tabManager->rightRollButton = built.rightRoll;
    built.tabManager->rightPassButton = built.rightPass;
    built.tabManager->leftRollButton = built.leftRoll;
    built.tabManager->leftPassButton = built.leftPass;
    // Authored content: the classic pair is what shows until the settings apply the stored layout.
    built.tabManager->UpdateControlsMode();
    return built;
}

}  // namespace sixdice
