#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameWorldFixture.h"
#include "app/game/GameFlow.h"
#include "app/game/HudLayout.h"
#include "app/game/SelectionHud.h"
#include "app/scene/GameScene.h"
#include "platform/render/Camera.h"
#include "platform/ui2d/Canvas.h"
#include "table/CameraRigController.h"
#include "table/Constants.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/pages/CanvasShowable.h"

namespace sixdice::game {
namespace {

// Window pixels of a box in the world as the camera draws it.
ui2d::Rect OnScreen(const GameWorld& world, const Mat4& toWorld, const Vec3& half) {
    // The limits start inside out, so the first corner replaces both of them.
    Vec2 low(1e9f);
    Vec2 high(-1e9f);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the signs: i = 5 gives +x, -y, +z. All eight corners are
        // needed, because under a perspective camera any of them may be the outermost on screen.
        const Vec3 corner((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        const Vec2 p = world.ScreenPointOf(Vec3(toWorld * Vec4(corner, 1.0f)));
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

bool Overlap(const ui2d::Rect& a, const ui2d::Rect& b) {
    // The comparisons are strict, so boxes that merely touch do not overlap: one that ends at x =
    // 100 is clear of one that begins there.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Describe(const ui2d::Rect& r) {
    return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
}

class HudLayoutTest : public GameWorldTest {
protected:
    // A fresh game on a screen of `size`, its quick game asked for.
    bool StartQuickGameAt(Vec2 size) {
        world.reset();
        renderer.SetScreenSize(size);
        world = GameWorld::Create(clock, renderer, size, 3);
        if (!world) {
            return false;
        }
        world->Tick();
        world->Flow().StartQuickGame();
        return true;
    }
    // The person is to pick from a throw that scored, the camera at the table and the tabs in place.
    bool PersonPicksWithTheTabsIn() const {
        const TabButton* roll = world->Interface().controls.tabManager->CurrentRollButton();
        return PersonToAct() && !world->Rig().IsMoving() && roll->IsShowing() &&
               !roll->canvasShowable->IsMoving();
    }
};

// At each phone screen, with the person to play and the tabs up, in each of the three tab layouts:
// no control lies over a score board or over the top rails where set-aside dice stand.
TEST_F(HudLayoutTest, NoControlCoversABoardOrASetAsideDieAtPhoneSizes) {
    const Vec2 sizes[] = {{540.0f, 960.0f}, {720.0f, 1280.0f}, {1080.0f, 1920.0f}, {1080.0f, 2400.0f}};
    for (const Vec2 size : sizes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y)));
        ASSERT_TRUE(StartQuickGameAt(size));
        TabManager& tabs = *world->Interface().controls.tabManager;
        ASSERT_TRUE(RunUntil([&] { return PersonPicksWithTheTabsIn(); }, 120.0));
        const render::TableLayout layout = world->Hud().table;
        const render::TableView& table = world->TableSet();
        std::vector<std::pair<std::string, ui2d::Rect>> keepClear;
        for (size_t side = 0; side < 2; ++side) {
            keepClear.emplace_back("board " + std::to_string(side),
                                   OnScreen(*world, table.boards[side].root->LocalToWorld(),
                                            Vec3(layout.boardSize.x, 0.5f, layout.boardSize.y) * 0.5f));
            const Vec3 rail = table.topRailSurfaces[side] + Vec3(0.0f, layout.dieSize * 0.5f, 0.0f);
            keepClear.emplace_back(
                "set-aside dice " + std::to_string(side),
                OnScreen(*world, glm::translate(Mat4(1.0f), rail),
                         Vec3(layout.feltSize.x * 0.5f, layout.dieSize * 0.5f, layout.topRailDepth * 0.5f)));
        }
        for (const ControlsModeType mode :
             {ControlsModeType::Classic, ControlsModeType::RightHand, ControlsModeType::LeftHand}) {
            tabs.SetControlsMode(mode);
            Seconds(0.6);
            const InGameControls& controls = world->Interface().controls;
            const SelectionHud& selection = world->Selection();
            const std::vector<std::pair<std::string, const Entity*>> shown = {
                {"pause", controls.pauseButton.entity},
                {"settings", controls.settingsButton.entity},
                {"roll", &tabs.CurrentRollButton()->GetEntity()},
                {"pass", &tabs.CurrentPassButton()->GetEntity()},
                {"take scoring", selection.takeAll.entity},
                {"selected value", selection.pill}};
            for (const auto& [name, entity] : shown) {
                // The selection's value shows only once a die is picked.
                if (entity == selection.pill && !entity->ActiveInHierarchy()) {
                    continue;
                }
                ASSERT_TRUE(entity->ActiveInHierarchy()) << name;
                const ui2d::Rect rect = *world->Canvas().WindowRectOf(*entity);
                EXPECT_GE(rect.x, 0.0f) << name;
                EXPECT_GE(rect.y, 0.0f) << name;
                EXPECT_LE(rect.x + rect.width, size.x + 0.5f) << name;
                EXPECT_LE(rect.y + rect.height, size.y + 0.5f) << name;
                EXPECT_GE(std::min(rect.width, rect.height), 40.0f * size.x / 540.0f)
                    << name << " is too small";
                for (const auto& [what, clear] : keepClear) {
                    EXPECT_FALSE(Overlap(rect, clear))
                        << name << " " << Describe(rect) << " covers " << what << " " << Describe(clear);
                }
            }
        }
    }
}

// The picked value and Take Scoring move up out of the way of any die lying under their place.
TEST_F(HudLayoutTest, ThePickedValueAndTakeScoringCoverNoDie) {
    const Vec2 sizes[] = {{540.0f, 960.0f}, {720.0f, 1280.0f}, {1080.0f, 2400.0f}};
    int checked = 0;
    for (const Vec2 size : sizes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y)));
        ASSERT_TRUE(StartQuickGameAt(size));
        ASSERT_TRUE(RunUntil([&] { return PersonPicksWithTheTabsIn(); }, 120.0));
        const SelectionHud& selection = world->Selection();
        const std::vector<Entity*> scoring = selection.ScoringDiceNotTaken();
        ASSERT_FALSE(scoring.empty());
        // One picked, so the value shows; Take Scoring stays while more score.
        world->Selection().tapDie(scoring.front());
        Seconds(0.3);
        const float half = world->Hud().table.dieSize * 0.5f;
        for (const Entity* shown : {selection.pill, selection.takeAll.entity}) {
            if (!shown->ActiveInHierarchy()) {
                continue;
            }
            ++checked;
            const ui2d::Rect rect = *world->Canvas().WindowRectOf(*shown);
            for (Entity* die : world->GetScene().FindAllWithTag(Constants::TAGS::DIE)) {
                const ui2d::Rect dieRect = OnScreen(*world, die->LocalToWorld(), Vec3(half));
                EXPECT_FALSE(Overlap(rect, dieRect)) << shown->name << " " << Describe(rect) << " covers "
                                                     << die->name << " " << Describe(dieRect);
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// A taller or a wider window than the game is made for shows no parked panel, and no world outside
// the portrait column (the menu's tray beside the table, the parked planks).
TEST_F(HudLayoutTest, NothingMeantToBeOffScreenComesIntoView) {
    // Two screens taller than 9:16 and two that are wider than high.
    const Vec2 sizes[] = {{1080.0f, 2400.0f}, {540.0f, 1400.0f}, {1280.0f, 720.0f}, {1920.0f, 1080.0f}};
    for (const Vec2 size : sizes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" +
                     std::to_string(static_cast<int>(size.y)));
        ASSERT_TRUE(StartQuickGameAt(size));
        ASSERT_TRUE(RunUntil([&] { return world->Flow().InGame() && !world->Rig().IsMoving(); }, 10.0));
        Seconds(1.0);
        ui2d::DrawList drawn;
        world->Canvas().BuildDrawList(drawn);
        for (const ui2d::DrawItem& item : drawn.items) {
            EXPECT_NE(item.text, "SIX DICE") << "the parked main menu shows";
            EXPECT_NE(item.text, "Quick Game") << "the parked main menu shows";
        }
        // What lies beyond the column is covered by the bars, which are drawn under the controls.
        const ui2d::Rect column = world->Hud().Column();
        // The column is in canvas units; multiplied by this factor it can be compared with window
        // pixels.
        const float scale = world->Canvas().ScaleFactor();
        // One die of the menu stands for the whole tray.
        const Vec2 tray = world->ScreenPointOf(world->MenuDice().Dice().front()->Position());
        // With room beside the column, the bars must meet its edges and the tray must lie behind
        // the left one. Without it there are no bars to hide the tray, so it must be left of the
        // window itself. One pixel is allowed for rounding.
        if (column.width * scale < size.x - 1.0f) {
            ASSERT_TRUE(world->Hud().leftBar->ActiveInHierarchy());
            const ui2d::Rect left = *world->Canvas().WindowRectOf(*world->Hud().leftBar);
            const ui2d::Rect right = *world->Canvas().WindowRectOf(*world->Hud().rightBar);
            EXPECT_NEAR(left.x + left.width, column.x * scale, 1.0f);
            EXPECT_NEAR(right.x, (column.x + column.width) * scale, 1.0f);
            EXPECT_NEAR(right.x + right.width, size.x, 1.0f);
            EXPECT_LT(tray.x, left.x + left.width) << "the menu's tray shows beside the table";
        } else {
            EXPECT_LT(tray.x, 0.0f) << "the menu's tray shows beside the table";
        }
    }
}

}  // namespace
}  // namespace sixdice::game
