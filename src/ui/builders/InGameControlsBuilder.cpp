/*
 * Builds the in-game HUD: a ribbon with two buttons at the top, and six tabs shared between two
 * slots in the bottom corners. The ribbon's buttons call SettingsPauseButton, which holds the
 * pages, while TabManager receives the six tabs and applies the layout. Tabs are authored below
 * their place and brought up by a CanvasShowable. The returned struct holds plain pointers into
 * the entities under hudLayer, so it is of use only while those live.
 */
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

// A slot is two tabs and a gap high: 2 * 112 + 20 = 244. With the bottom margin, the upper tab's
// top edge stands 272 above the screen's edge, so a slide of 320 takes it 48 past that edge. If
// these grow, TAB_SLIDE_DISTANCE may have to grow with them.
constexpr float TAB_HEIGHT = 112.0f;
constexpr float TAB_GAP = 20.0f;
constexpr float CLASSIC_TAB_WIDTH = 234.0f;
constexpr float SIDE_TAB_WIDTH = 210.0f;
constexpr float BOTTOM_MARGIN = 28.0f;

// Authored at the hidden place below the screen; the showable's offset brings it up to `visible`.
TabButton& AddTab(Entity& parent, const std::string& name, const std::string& text,
                  const widgets::ButtonStyle& style, Vec2 anchor, float width, Vec2 visible) {
    // Positive y points down. For visible (0, 0), hidden is (0, 320) and the offset is (0, -320),
    // so the two add up to the visible place again.
    const Vec2 hidden = visible + Vec2(0.0f, TAB_SLIDE_DISTANCE);
    widgets::ButtonParts parts =
        widgets::AddButton(parent, name, text, style, anchor, Vec2(width, TAB_HEIGHT), hidden);
    ShowableSettings slide;
    slide.showOffset = visible - hidden;
    slide.animDuration = theme::TAB_SLIDE_SECONDS;
    slide.movementCurve = widgets::SlideCurve();
    // Must agree with the authored position: the tab stands at hidden, so it starts as not
    // showing.
    slide.isShowing = false;
    parts.entity->AddComponent<CanvasShowable>(slide);
    return parts.entity->AddComponent<TabButton>();
}

// Works on a local copy, so the tab font does not reach other primary buttons.
widgets::ButtonStyle RollStyle() {
    widgets::ButtonStyle style = widgets::PrimaryButton();
    style.fontSize = theme::TAB_FONT;
    return style;
}

// Differs from RollStyle in the base style alone, so paired tabs keep the same text size.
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
    // Either page may still be null here. The click listeners below go through the component and
    // not through the pages, so a page assigned later needs no new wiring.
    built.settingsPauseButton->settingsMenu = settingsPage;
    built.settingsPauseButton->pauseMenu = pausePage;
    built.pauseButton = widgets::AddButton(ribbon, "PauseButton", "II", widgets::SecondaryButton(),
                                           Vec2(0.0f, 0.5f), Vec2(84.0f, 80.0f), Vec2(theme::MARGIN, 0.0f));
    built.settingsButton =
        widgets::AddButton(ribbon, "SettingsButton", "Settings", widgets::SecondaryButton(), Vec2(1.0f, 0.5f),
                           Vec2(180.0f, 80.0f), Vec2(-theme::MARGIN, 0.0f));
    built.settingsButton.label->fontSize = theme::BODY_FONT;
    // The lambdas copy this pointer. Capturing built by reference would leave them with a dangling
    // reference after the return.
    SettingsPauseButton* ribbonButtons = built.settingsPauseButton;
    built.pauseButton.button->m_OnClick.AddListener([ribbonButtons] { ribbonButtons->ShowPause(); });
    built.settingsButton.button->m_OnClick.AddListener([ribbonButtons] { ribbonButtons->ShowSettings(); });

    Entity& tabs = widgets::AddStretched(hudLayer, "Tabs");
    // Each bottom corner holds its tabs in a slot, which the game may move and size to keep the
    // tabs clear of the score boards; a tab sits at its slot's bottom or top corner.
    const Vec2 slotSize(CLASSIC_TAB_WIDTH, TAB_HEIGHT * 2.0f + TAB_GAP);
    // Anchor y is 0 at the top edge and 1 at the bottom, which is why the slots need a negative y
    // offset to stand above the screen's edge.
    const Vec2 bottomLeft(0.0f, 1.0f);
    const Vec2 bottomRight(1.0f, 1.0f);
    Entity& leftSlot =
        widgets::AddPinned(tabs, "LeftTabs", bottomLeft, slotSize, Vec2(theme::MARGIN, -BOTTOM_MARGIN));
    Entity& rightSlot =
        widgets::AddPinned(tabs, "RightTabs", bottomRight, slotSize, Vec2(-theme::MARGIN, -BOTTOM_MARGIN));
    built.leftTabs = &leftSlot;
    built.rightTabs = &rightSlot;
    const Vec2 topLeft(0.0f, 0.0f);
    const Vec2 topRight(1.0f, 0.0f);
    const Vec2 corner(0.0f);
    // Tabs of different layouts overlap: ClassicRoll and LeftRoll share one corner, ClassicPass
    // and RightRoll the other. Only one layout may be slid in at a time.
    built.classicRoll =
        &AddTab(leftSlot, "ClassicRoll", "Roll", RollStyle(), bottomLeft, CLASSIC_TAB_WIDTH, corner);
    built.classicPass =
        &AddTab(rightSlot, "ClassicPass", "Pass", PassStyle(), bottomRight, CLASSIC_TAB_WIDTH, corner);
    // One-handed layouts keep Roll, the common move, in the corner under the thumb and Pass above it.
    built.rightRoll =
        &AddTab(rightSlot, "RightRoll", "Roll", RollStyle(), bottomRight, SIDE_TAB_WIDTH, corner);
    built.rightPass = &AddTab(rightSlot, "RightPass", "Pass", PassStyle(), topRight, SIDE_TAB_WIDTH, corner);
    built.leftRoll = &AddTab(leftSlot, "LeftRoll", "Roll", RollStyle(), bottomLeft, SIDE_TAB_WIDTH, corner);
    built.leftPass = &AddTab(leftSlot, "LeftPass", "Pass", PassStyle(), topLeft, SIDE_TAB_WIDTH, corner);

    built.tabManager = &tabs.AddComponent<TabManager>();
    // All six tabs are handed over before UpdateControlsMode runs, so it works on a complete set.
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
