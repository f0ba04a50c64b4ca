/*
 * Measures the built interface in window pixels instead of testing its behaviour: buttons must be
 * large enough and inside the window, labels must fit their boxes, and the layout must hold on a
 * taller screen. Most tests first put all panels up together, let them settle and then read
 * rectangles from the canvas. The last test checks the order of the root's layers, on which the
 * blocker depends.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameInterfaceFixture.h"
#include "platform/ui2d/Button.h"
#include "platform/ui2d/TextLabel.h"
#include "ui/common/Hierarchy.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/overlays/GameDisconnectedUI.h"
#include "ui/overlays/GameOverlayManager.h"
#include "ui/overlays/GameResultsUI.h"
#include "ui/pages/CanvasPage.h"
#include "ui/widgets/Theme.h"

namespace sixdice {
namespace {

class InterfaceLayoutTest : public GameInterfaceTest {
protected:
    // Everything this interface can put on screen at once, settled.
    void ShowEverything() {
        // The panels are opened directly, past the overlay manager, which would show the results
        // and hold the reward back until they were closed.
        ui.pauseMenu.page->Show();
        ui.controls.tabManager->ShowTabs();
        ui.overlays.results->ShowGameResults(ui.overlays.results->victorySign, GameType::Quick);
        ui.overlays.rewards->ShowRewardUI(DieWonInfo{"Classic", {}});
        ui.disconnected.ui->DisconnectHandler();
        Frames(40);
    }
};

TEST_F(InterfaceLayoutTest, EveryVisibleButtonIsOnScreenAndBigEnoughForAThumb) {
    ShowEverything();
    int checked = 0;
    for (ui2d::Button* button : CollectInChildren<ui2d::Button>(*ui.root.root)) {
        const Entity& entity = button->GetEntity();
        // The collection includes buttons on hidden panels, which have no place on screen to
        // check.
        if (!entity.ActiveInHierarchy()) {
            continue;
        }
        const auto rect = screen.WindowRectOf(entity);
        ASSERT_TRUE(rect.has_value()) << entity.name;
        SCOPED_TRACE(entity.name);
        EXPECT_GE(rect->width, theme::MIN_TAP_SIZE);
        EXPECT_GE(rect->height, theme::MIN_TAP_SIZE);
        EXPECT_GE(rect->x, 0.0f);
        EXPECT_GE(rect->y, 0.0f);
        EXPECT_LE(rect->x + rect->width, 540.0f);
        EXPECT_LE(rect->y + rect->height, 960.0f);
        ++checked;
    }
    // Guards against a pass with nothing checked: if the panels failed to open, the loop would
    // skip their buttons without a failure.
    EXPECT_GE(checked, 12);
}

TEST_F(InterfaceLayoutTest, LabelsFitTheirBoxes) {
    ShowEverything();
    // The results were opened with the victory sign, so the other sign is switched on by hand to
    // be measured as shown.
    ui.overlays.results->defeatSign->SetActive(true);
    // A generous average glyph width for a sans-serif face: 0.56 of the font size.
    for (ui2d::TextLabel* label : CollectInChildren<ui2d::TextLabel>(*ui.root.root)) {
        const auto rect = screen.WindowRectOf(label->GetEntity());
        ASSERT_TRUE(rect.has_value());
        SCOPED_TRACE(label->text);
        // Estimates the width from the character count: ten characters at size 40 need 0.56 * 40 *
        // 10 = 224 pixels. The text must fit on one line, as the height is compared with a single
        // font size.
        EXPECT_LE(0.56f * label->fontSize * static_cast<float>(label->text.size()), rect->width);
        EXPECT_LE(label->fontSize, rect->height);
    }
}

TEST_F(InterfaceLayoutTest, TheLayoutScalesToATallerPhone) {
    // The size changes before the panels open, so they settle in the new window.
    screen.SetWindowSize(Vec2(1080.0f, 2400.0f));
    ShowEverything();
    const Entity* farthest[] = {ui.pauseMenu.concede.entity, &ui.controls.classicPass->GetEntity(),
                                ui.overlays.exit.entity, ui.disconnected.exit.entity};
    for (const Entity* entity : farthest) {
        const auto rect = screen.WindowRectOf(*entity);
        ASSERT_TRUE(rect.has_value());
        EXPECT_LE(rect->x + rect->width, 1080.0f) << entity->name;
        EXPECT_LE(rect->y + rect->height, 2400.0f) << entity->name;
    }
    // The tabs stay at the foot of the screen however tall it is.
    const auto roll = screen.WindowRectOf(ui.controls.classicRoll->GetEntity());
    // y grows downwards, so in a window 2400 high the button must start within the lowest 400
    // pixels. A layout that kept its place from the 960 window would fail.
    EXPECT_GT(roll->y, 2000.0f);
}

TEST_F(InterfaceLayoutTest, TheBlockerSitsBetweenTheHudAndThePages) {
    // Under them all, the letterbox that may cover the world beside a portrait screen.
    const auto& layers = ui.root.root->Children();
    // The count is asserted first because the lines below index the list.
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[0], ui.root.letterboxLayer);
    EXPECT_EQ(layers[1], ui.root.hudLayer);
    EXPECT_EQ(layers[2], &ui.root.blockingImage->GetEntity());
    EXPECT_EQ(layers[3], ui.root.pagesLayer);
    EXPECT_EQ(layers[4], ui.root.overlaysLayer);
}

}  // namespace
}  // namespace sixdice
