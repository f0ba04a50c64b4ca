/*
 * Checks the six in-game tabs, a Roll and a Pass for each of three layouts, through the manager
 * that owns their shared state. The layout decides which pair has visible content, sliding moves
 * the tabs together, and interactability is set per type across all layouts. Taps and shortcuts
 * both end in the manager's two signals, which the fixture counts. The tabs start slid out, so a
 * test that wants a tap or shortcut to count must bring them in first.
 */
#include "ui/controls/TabManager.h"

#include <gtest/gtest.h>

#include <array>

#include "UiTestFixture.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/builders/InGameControlsBuilder.h"
#include "ui/controls/ControlsLayoutSetting.h"
#include "ui/controls/TabButton.h"
#include "ui/pages/CanvasShowable.h"
#include "ui/widgets/Theme.h"

namespace sixdice {
namespace {

class TabManagerTest : public UiTest {
protected:
    TabManagerTest() : controls(BuildInGameControls(root, nullptr, nullptr)), tabs(*controls.tabManager) {
        tabs.m_RollTapped.AddListener([this] { ++rolls; });
        tabs.m_PassTapped.AddListener([this] { ++passes; });
        Frames(1);
    }

    // Classic, right, left, with Roll before Pass in each pair. The list test compares AllButtons
    // with this exact order, so it must change along with the builder.
    std::array<TabButton*, 6> All() const {
        return {controls.classicRoll, controls.classicPass, controls.rightRoll,
                controls.rightPass,   controls.leftRoll,    controls.leftPass};
    }
    // One active child is enough to count as visible; a tab without children counts as hidden.
    static bool ContentActive(const TabButton& tab) {
        bool any = false;
        for (const Entity* child : tab.GetEntity().Children()) {
            any = any || child->ActiveSelf();
        }
        return any;
    }
    void ShowAndSettle() {
        tabs.ShowTabs();
        // The extra 0.05 seconds carries the clock safely past the end of the slide, so the tabs
        // are at rest for position checks and taps.
        Seconds(theme::TAB_SLIDE_SECONDS + 0.05);
    }

    InGameControls controls;
    // Bound to the manager held by controls, so it must be declared after it.
    TabManager& tabs;
    int rolls = 0;
    int passes = 0;
};

TEST_F(TabManagerTest, ListsAndSingletonFollowTheAuthoredOrder) {
    EXPECT_EQ(TabManager::singleton, &tabs);
    const auto all = All();
    EXPECT_EQ(tabs.AllButtons(), std::vector<TabButton*>(all.begin(), all.end()));
    EXPECT_EQ(tabs.RollButtons(),
              (std::vector<TabButton*>{controls.classicRoll, controls.rightRoll, controls.leftRoll}));
    EXPECT_EQ(tabs.PassButtons(),
              (std::vector<TabButton*>{controls.classicPass, controls.rightPass, controls.leftPass}));
}

TEST_F(TabManagerTest, OnlyTheCurrentLayoutsPairHasVisibleContent) {
    struct Case {
        ControlsModeType mode;
        TabButton* roll;
        TabButton* pass;
    };
    const Case cases[] = {
        {ControlsModeType::LeftHand, controls.leftRoll, controls.leftPass},
        {ControlsModeType::RightHand, controls.rightRoll, controls.rightPass},
        {ControlsModeType::Classic, controls.classicRoll, controls.classicPass},
        {static_cast<ControlsModeType>(7), controls.classicRoll, controls.classicPass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        tabs.SetControlsMode(c.mode);
        // The mode is kept exactly as given. Even 7, which names no layout, stays in controlsMode
        // while the classic pair is shown for it.
        EXPECT_EQ(tabs.controlsMode, c.mode);
        for (TabButton* tab : All()) {
            // Comparing all six tabs catches a pair left visible from the previous layout as well
            // as one that failed to appear.
            EXPECT_EQ(ContentActive(*tab), tab == c.roll || tab == c.pass) << tab->GetEntity().name;
        }
    }
}

TEST_F(TabManagerTest, TabsStartSlidOutAndSlideInAndOutTogether) {
    for (TabButton* tab : All()) {
        EXPECT_FALSE(tab->IsShowing());
        // Slid out means below the bottom edge of the screen.
        const auto rect = canvas.WindowRectOf(tab->GetEntity());
        // Stops the test here if there is no rectangle, because the next line dereferences it.
        ASSERT_TRUE(rect.has_value());
        // Window y grows downwards and the canvas is 960 high, so a top edge at 960 or more puts
        // the whole tab off the screen.
        EXPECT_GE(rect->y, 960.0f) << tab->GetEntity().name;
    }
    ShowAndSettle();
    for (TabButton* tab : All()) {
        EXPECT_TRUE(tab->IsShowing());
        EXPECT_FALSE(tab->canvasShowable->IsMoving());
        const auto rect = canvas.WindowRectOf(tab->GetEntity());
        EXPECT_GE(rect->y, 0.0f);
        EXPECT_LE(rect->y + rect->height, 960.0f) << tab->GetEntity().name;
    }
    tabs.HideTabs();
    for (TabButton* tab : All()) {
        // No frame has run since HideTabs: the showing state flips at once, while the movement
        // still lies ahead.
        EXPECT_FALSE(tab->IsShowing());
        EXPECT_TRUE(tab->canvasShowable->IsMoving());
    }
}

TEST_F(TabManagerTest, ATapOnTheLeftHandRollRaisesRollExactlyOnce) {
    tabs.SetControlsMode(ControlsModeType::LeftHand);
    ShowAndSettle();
    // The tap goes to the tab's place on the screen, and a count of 1 shows that the other
    // layouts' Roll tabs did not answer as well.
    EXPECT_TRUE(TapOn(controls.leftRoll->GetEntity()));
    EXPECT_EQ(rolls, 1);
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(TapOn(controls.leftPass->GetEntity()));
    EXPECT_EQ(passes, 1);
    // Where the classic Roll would be there is only the left one now: still a single roll.
    EXPECT_TRUE(TapOn(controls.classicRoll->GetEntity()));
    EXPECT_EQ(rolls, 2);
    // The right-hand pair has no content to tap.
    EXPECT_FALSE(TapOn(controls.rightPass->GetEntity()));
    EXPECT_EQ(passes, 1);
}

TEST_F(TabManagerTest, DisablingPassGreysAllThreeLabelsAtFullOpacity) {
    const ui2d::Color start = controls.classicPass->text->color;
    tabs.SetInteractable(TabButtonType::Pass, false);
    for (TabButton* tab : tabs.PassButtons()) {
        EXPECT_FALSE(tab->button->Interactable());
        // Red, green and blue are halved and alpha is kept, so a channel of 0.8 becomes 0.4 and
        // the text stays as opaque as before.
        EXPECT_EQ(tab->text->color, (ui2d::Color{start.r * 0.5f, start.g * 0.5f, start.b * 0.5f, start.a}));
    }
    for (TabButton* tab : tabs.RollButtons()) {
        EXPECT_TRUE(tab->button->Interactable());
    }
    ShowAndSettle();
    EXPECT_TRUE(TapOn(controls.classicPass->GetEntity()));  // taken by the tab, but no pass
    EXPECT_EQ(passes, 0);

    tabs.SetInteractable(TabButtonType::Pass, true);
    for (TabButton* tab : tabs.PassButtons()) {
        EXPECT_TRUE(tab->button->Interactable());
        // Must match the colour taken before disabling exactly; the halved values may not become
        // the new normal.
        EXPECT_EQ(tab->text->color, start);
    }
    EXPECT_TRUE(TapOn(controls.classicPass->GetEntity()));
    EXPECT_EQ(passes, 1);
}

TEST_F(TabManagerTest, ANewlyVisiblePassTabShowsTheDisabledLookAtOnce) {
    tabs.SetInteractable(TabButtonType::Pass, false);
    // Pass was disabled while the right-hand tab had no visible content. Switching layouts
    // afterwards must show it already disabled, and no frame is run before the checks.
    tabs.SetControlsMode(ControlsModeType::RightHand);
    TabButton& pass = *controls.rightPass;
    EXPECT_TRUE(ContentActive(pass));
    EXPECT_FALSE(pass.button->Interactable());
    EXPECT_EQ(pass.text->color, pass.disabledTextColor);
    // The tint on the graphic is checked as well as the button's state, since a stale tint would
    // make the tab look usable.
    EXPECT_EQ(pass.button->targetGraphic->Tint(), pass.button->colors.disabledColor);
}

TEST_F(TabManagerTest, AnUnknownTabTypeChangesNothing) {
    // The value 5 is neither Roll nor Pass, so no tab of either type may be disabled or
    // recoloured.
    tabs.SetInteractable(static_cast<TabButtonType>(5), false);
    for (TabButton* tab : All()) {
        EXPECT_TRUE(tab->button->Interactable());
        EXPECT_EQ(tab->text->color, tab->defaultTextColor);
    }
}

TEST_F(TabManagerTest, ShortcutsActOnlyAsATapOnTheVisibleTabWould) {
    // A shortcut is refused while the tabs are slid out, and the later count of 1 shows that this
    // attempt raised nothing.
    EXPECT_FALSE(tabs.TriggerShortcut(TabButtonType::Roll));  // slid out
    ShowAndSettle();
    EXPECT_TRUE(tabs.TriggerShortcut(TabButtonType::Roll));
    EXPECT_EQ(rolls, 1);
    tabs.SetInteractable(TabButtonType::Pass, false);
    // A disabled type refuses the shortcut too, and so does the unknown type 9 below; neither
    // reaches the pass signal.
    EXPECT_FALSE(tabs.TriggerShortcut(TabButtonType::Pass));
    EXPECT_FALSE(tabs.TriggerShortcut(static_cast<TabButtonType>(9)));
    EXPECT_EQ(passes, 0);
    tabs.SetInteractable(TabButtonType::Pass, true);
    EXPECT_TRUE(tabs.TriggerShortcut(TabButtonType::Pass));
    EXPECT_EQ(passes, 1);
}

TEST_F(TabManagerTest, EveryTabIsBigEnoughToHitWithAThumb) {
    for (TabButton* tab : All()) {
        const auto* rect = tab->GetEntity().GetComponent<ui2d::RectTransform>();
        // Width and height must each reach the minimum, so a wide but flat tab fails.
        EXPECT_GE(rect->sizeDelta.x, theme::MIN_TAP_SIZE);
        EXPECT_GE(rect->sizeDelta.y, theme::MIN_TAP_SIZE);
    }
}

TEST(ControlsLayoutSettingTest, TheSettingsIndexMapsToItsLayout) {
    EXPECT_EQ(CONTROLS_PREFS_KEY, "appSettings.controls");
    struct Case {
        int index;
        ControlsModeType mode;
    };
    // The settings order differs from the tab order above: 1 is the left hand and 2 the right.
    // Indices past either end, such as 3 and -1, fall back to the classic layout.
    for (const Case& c : {Case{0, ControlsModeType::Classic}, Case{1, ControlsModeType::LeftHand},
                          Case{2, ControlsModeType::RightHand}, Case{3, ControlsModeType::Classic},
                          Case{-1, ControlsModeType::Classic}}) {
        EXPECT_EQ(ControlsModeFromSettingsIndex(c.index), c.mode) << c.index;
    }
}

}  // namespace
}  // namespace sixdice
