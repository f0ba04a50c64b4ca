#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/game/GameWorld.h"
#include "app/game/QuickGameDirector.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/DataFolder.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "progression/DiceCollection.h"
#include "table/CameraRigController.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/menu/DieLooks.h"
#include "ui/menu/MainMenuDice.h"
#include "ui/pages/CanvasShowable.h"

namespace sixdice::game {
namespace {

// The whole game with the null renderer and silent audio, on a clock of 1/60 s a frame, with its
// player files in a fresh folder.
class GameWorldTest : public ::testing::Test {
protected:
    GameWorldTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("sixdice-game-world-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        DataFolder::SetOverride(folder);
        AudioOutput::SetCurrent(&audio);
        world = GameWorld::Create(clock, renderer, renderer.ScreenSize(), 3);
        if (world) {
            world->Tick();
        }
    }
    ~GameWorldTest() override {
        world.reset();
        AudioOutput::SetCurrent(nullptr);
        DataFolder::ClearOverride();
        std::filesystem::remove_all(folder);
    }

    void Seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            world->Tick();
        }
    }
    void Tap(Vec2 at) {
        world->QueuePointerEvent({ui2d::PointerEvent::Type::Down, at, 0});
        world->Tick();
        world->QueuePointerEvent({ui2d::PointerEvent::Type::Up, at, 0});
        world->Tick();
    }
    Entity& MenuDie(size_t i) const { return *world->MenuDice().Dice().at(i); }
    float MenuDieRise(size_t i) const { return MenuDie(i).GetComponent<RigidBody>()->Velocity().y; }
    int HopSounds() const {
        int count = 0;
        for (const auto& play : audio.Plays()) {
            count += play.clipName.rfind("menuDie.hop", 0) == 0 ? 1 : 0;
        }
        return count;
    }
    // Until the game has thrown and every die has been read; false on time-out.
    bool WaitForThrowReport(int throws, double maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 60.0); ++i) {
            if (world->Director().Throws() >= throws && world->Director().ThrowingSide() < 0) {
                return true;
            }
            world->Tick();
        }
        return false;
    }

    std::filesystem::path folder;
    ManualClock clock{1.0 / 60.0};
    render::NullRenderer renderer;
    NullAudioOutput audio;
    std::unique_ptr<GameWorld> world;
};

TEST_F(GameWorldTest, TheMenuDiceShowThePlayDiceAndFollowEverySave) {
    ASSERT_TRUE(world);
    ASSERT_EQ(world->MenuDice().Dice().size(), 6u);
    const auto catalogue = DiceCollection::LoadAuthored();
    const Vec4 classic = DieLooks::MaterialFor(catalogue->GetDieById("classic").material).color;
    const Vec4 crimson = DieLooks::MaterialFor(catalogue->GetDieById("crimson").material).color;
    EXPECT_EQ(MenuDie(0).GetComponent<render::MeshRenderer>()->material.color, classic);

    PlayerData record = world->PlayerDataGateway().Load(false);
    record.diceCollection.push_back(PlayerCollectedDie{"crimson", 1});
    record.playDiceIds[2] = "crimson";
    ASSERT_TRUE(world->PlayerDataGateway().Save(record));
    EXPECT_EQ(MenuDie(2).GetComponent<render::MeshRenderer>()->material.color, crimson);
    EXPECT_EQ(MenuDie(1).GetComponent<render::MeshRenderer>()->material.color, classic);
}

TEST_F(GameWorldTest, ATapOnAMenuDieMakesItHopWithASound) {
    ASSERT_TRUE(world);
    Seconds(1.5);  // the dice settle on the tray
    Tap(world->ScreenPointOf(MenuDie(4).Position()));
    EXPECT_GT(MenuDieRise(4), 1.0f);
    EXPECT_EQ(HopSounds(), 1);
}

TEST_F(GameWorldTest, QuickGameSlidesTheCameraToTheTableAndThrowsThePersonsDice) {
    ASSERT_TRUE(world);
    const std::optional<Vec2> button = world->ScreenPointOf(*world->MainMenu().quickGame.entity);
    ASSERT_TRUE(button);
    Tap(*button);
    world->Tick();  // the game first asks whether an advertisement is due
    ASSERT_TRUE(world->Rig().IsMoving());
    EXPECT_TRUE(world->Director().InGame());
    // While the camera slides, a menu die under the pointer stays put.
    Tap(world->ScreenPointOf(MenuDie(1).Position()));
    EXPECT_LT(MenuDieRise(1), 1.0f);
    EXPECT_EQ(HopSounds(), 0);

    Seconds(1.5);
    EXPECT_FALSE(world->Rig().IsMoving());
    EXPECT_FLOAT_EQ(world->Camera().GetEntity().Position().x, 0.0f);
    ASSERT_TRUE(WaitForThrowReport(1, 20.0));
    Seconds(0.5);
    TabManager& tabs = *world->Interface().controls.tabManager;
    EXPECT_TRUE(tabs.CurrentRollButton()->IsShowing());
    EXPECT_TRUE(tabs.CurrentRollButton()->Interactable());

    // R on the keyboard is the Roll tab: the dice go again.
    world->OnKey('r');
    EXPECT_EQ(world->Director().Throws(), 2);
    EXPECT_FALSE(tabs.CurrentRollButton()->IsShowing());
    ASSERT_TRUE(WaitForThrowReport(2, 20.0));
}

TEST_F(GameWorldTest, ConcedingGoesBackToTheMenu) {
    ASSERT_TRUE(world);
    world->Director().StartQuickGame();
    Seconds(2.0);
    world->Director().BackToMenu();
    Seconds(2.0);
    EXPECT_FALSE(world->Director().InGame());
    EXPECT_FLOAT_EQ(world->Camera().GetEntity().Position().x, world->Rig().MainMenuTransform->Position().x);
    EXPECT_TRUE(world->MainMenu().showable->IsShowing());
}

}  // namespace
}  // namespace sixdice::game
