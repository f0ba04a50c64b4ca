/*
 * Builds a complete game for each test and moves it forward one frame at a time, so a test decides
 * exactly how much game time passes. Some helpers run frames (Seconds, Tap, RunUntil), while the
 * others only read the scene, the game handler or the recorded sounds. Creating the world can fail
 * and leave it null, and most helpers dereference it, so a test has to check it first.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/game/GameWorld.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/DataFolder.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/NullRenderer.h"
#include "table/DiePhysicsHandler.h"
#include "ui/menu/MainMenuDice.h"

namespace sixdice::game {

// The whole game with the null renderer and silent audio, on a clock of 1/60 s a frame, with its
// player files in a fresh folder.
class GameWorldTest : public ::testing::Test {
protected:
    GameWorldTest() {
        // The process id and the test name keep tests that run at the same time in separate
        // processes out of each other's player files.
        folder = std::filesystem::temp_directory_path() /
                 ("sixdice-game-world-" + std::to_string(getpid()) + "-" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The folder and the audio output are set before the world is created, so that it already
        // finds them while starting up.
        DataFolder::SetOverride(folder);
        AudioOutput::SetCurrent(&audio);
        world = GameWorld::Create(clock, renderer, renderer.ScreenSize(), 3);
        if (world) {
            world->Tick();
        }
    }
    ~GameWorldTest() override {
        // The world goes first, while its folder and audio output are still in place.
        world.reset();
        AudioOutput::SetCurrent(nullptr);
        DataFolder::ClearOverride();
        std::filesystem::remove_all(folder);
    }

    void Seconds(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so 0.1 s is 6 frames and 1.5 s is 90.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            world->Tick();
        }
    }
    // Press and release get a frame each at the same point, so a tap takes two frames.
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
            // With position 0, rfind tests for a prefix, so numbered or otherwise varied hop clips
            // count as well.
            count += play.clipName.rfind("menuDie.hop", 0) == 0 ? 1 : 0;
        }
        return count;
    }
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        // The condition is tested once before each frame and once after the last, so callers can
        // put per-frame work such as a bot's step inside it. Ten seconds allow 600 frames and 601
        // tests.
        for (int i = 0; i < static_cast<int>(maxSeconds * 60.0); ++i) {
            if (done()) {
                return true;
            }
            world->Tick();
        }
        return done();
    }
    // Null when the scene holds no player of the Player type, for instance before a game has been
    // set up.
    DicePlayer* Person() const {
        for (Entity* entity : world->GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
            auto* player = entity->GetComponent<DicePlayer>();
            if (player != nullptr && player->playerType.Get() == PlayerType::Player) {
                return player;
            }
        }
        return nullptr;
    }
    // The person is to pick dice from a throw that scored.
    bool PersonToAct() const {
        // The pointers are tested before anything behind them is read, so this can be polled from
        // the menu too, where it is simply false.
        const GameHandler* handler = GameHandler::singleton;
        const DicePlayer* person = Person();
        return handler != nullptr && handler->gameInProgress && person != nullptr &&
               handler->gameStateStruct.currentPlayerTurn == PlayerType::Player && !person->diceRolling &&
               !person->passing && person->lastScoreSetResult &&
               person->lastScoreSetResult->potentialScore > 0;
    }
    bool Played(std::string_view family) const {
        for (const auto& play : audio.Plays()) {
            if (play.clipName.rfind(family, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    // Index of a die of the person's that lies free on the felt.
    std::optional<size_t> FreeDie() const {
        // Person() is not checked here, so call this only once PersonToAct() has been true.
        const DicePlayer& person = *Person();
        for (size_t i = 0; i < person.playerDiceSet.dice.size(); ++i) {
            if (person.playerDiceSet.dice[i]->GetComponent<DiePhysicsHandler>()->State() ==
                DieState::Active) {
                return i;
            }
        }
        return std::nullopt;
    }
    bool ResultsShowing() const {
        // The exit button stands for the whole results overlay; it counts only while its parents
        // are active as well.
        const Entity* exit = world->Interface().overlays.exit.entity;
        return exit != nullptr && exit->ActiveInHierarchy();
    }

    std::filesystem::path folder;
    // The world is handed this clock and the renderer, so both are declared before it and outlive
    // it.
    ManualClock clock{1.0 / 60.0};
    render::NullRenderer renderer;
    NullAudioOutput audio;
    std::unique_ptr<GameWorld> world;
};

}  // namespace sixdice::game
