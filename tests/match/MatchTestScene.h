/*
 * Runs a headless game inside a GoogleTest fixture and lets a test dictate the faces a throw
 * shows. The constructor builds the game on a temporary folder with recorded analytics and
 * scripted ads. Start then opens a session, waits for both sides and puts a ScriptedRolls between
 * each side's DiceRoller and its DicePlayer. From there a settled throw goes from the roller to
 * ScriptedRolls, which overwrites the die values and hands the same dice to the real player.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/scene/GameScene.h"
#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "match/HumanPlayerInterface.h"
#include "platform/core/Entity.h"
#include "platform/services/ScriptedAdService.h"
#include "table/DiceRoller.h"
#include "table/DiePhysicsHandler.h"

namespace sixdice::test {

// Lets the real throw run and settle, then shows the scripted faces instead of the ones that came up,
// so a test can name the throw it needs ("a throw of 1, 2, 3, 4, 5, 6").
class ScriptedRolls final : public DiceRollReceiver {
public:
    explicit ScriptedRolls(DicePlayer& real) : dicePlayer(real) {}
    DicePlayer& dicePlayer;
    std::deque<std::vector<int>> script;
    int reports = 0;

    DiceGroup* BoardDiceGroup() override { return dicePlayer.BoardDiceGroup(); }
    // Takes one script entry per report and writes it by position, before the real player reads
    // the dice. With {1, 5} and six dice, the first two show 1 and 5 and the other four keep the
    // faces they landed on. Surplus values are dropped, and an empty script leaves the throw as it
    // fell.
    void ReportDiceRoll(const std::vector<Entity*>& dice) override {
        ++reports;
        if (!script.empty()) {
            const std::vector<int> values = script.front();
            script.pop_front();
            for (size_t i = 0; i < dice.size() && i < values.size(); ++i) {
                dice[i]->GetComponent<DiePhysicsHandler>()->dieValue = values[i];
            }
        }
        dicePlayer.ReportDiceRoll(dice);
    }
};

// One host device running a real headless game on a manual clock, with scripted throws.
class MatchTestScene : public ::testing::Test {
protected:
    static constexpr double TIMEOUT = 120.0;

    MatchTestScene() {
        static std::atomic<int> counter{0};
        // Process id plus counter keeps fixtures apart, even when several test processes run at
        // once; a leftover folder of the same name is cleared first.
        dataFolder = std::filesystem::temp_directory_path() /
                     ("sixdice-match-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(dataFolder);
        std::filesystem::create_directories(dataFolder);
        SceneOptions options;
        options.dataFolder = dataFolder;
        options.analyticsSink = &analytics;
        options.adService = &ads;
        game = std::make_unique<HeadlessGame>(7, options);
    }
    ~MatchTestScene() override {
        // The game goes first, while the rolls its DiceRollers point to still exist and before its
        // folder is deleted.
        game.reset();
        std::filesystem::remove_all(dataFolder);
    }

    // Dereferences the singleton unchecked, so a session must be up; after a game is left the
    // singleton is null again.
    GameHandler& Handler() { return *GameHandler::singleton; }
    GameStateStruct& State() { return Handler().gameStateStruct; }
    DicePlayer& Side(PlayerType side) {
        return side == PlayerType::Player ? *Handler().playerDicePlayer : *Handler().opponentDicePlayer;
    }
    HumanPlayerInterface& Human(PlayerType side) {
        return *Side(side).GetEntity().GetComponent<HumanPlayerInterface>();
    }
    // Throws std::out_of_range until Start has filled the map.
    ScriptedRolls& Rolls(PlayerType side) { return *rolls.at(side); }
    HeadlessTabs& Tabs() { return game->Content().tabs; }

    static GameOptions Options(bool againstAI, FirstTurn first = FirstTurn::Player, int winningScore = 2000,
                               int pointsToStart = 0, int komi = 0) {
        GameOptions options = GameOptions::CustomGame(winningScore, first, pointsToStart, komi);
        options.againstAI = againstAI;
        if (!againstAI) {
            options.gameType = GameType::SplitScreen;
        }
        return options;
    }

    // Starts a game and runs until it is in progress, with every throw passing through the scripts.
    void Start(const GameOptions& options) {
        game->Content().gameCreator->StartCustomGame(options);
        ASSERT_TRUE(game->RunUntil(
            [] {
                const GameHandler* handler = GameHandler::singleton;
                return handler != nullptr && handler->playerDicePlayer != nullptr &&
                       handler->opponentDicePlayer != nullptr && handler->playerDicePlayer->ready &&
                       handler->opponentDicePlayer->ready;
            },
            TIMEOUT));
        // The wrappers need both players to exist, and go in before the wait for play so that the
        // throws after it are scripted. The roller gets a raw pointer; rolls keeps the ownership.
        for (PlayerType side : {PlayerType::Player, PlayerType::Opponent}) {
            rolls[side] = std::make_unique<ScriptedRolls>(Side(side));
            Side(side).GetEntity().GetComponent<DiceRoller>()->dicePlayer = rolls[side].get();
        }
        ASSERT_TRUE(game->RunUntil([this] { return Handler().gameInProgress.Get(); }, TIMEOUT));
    }

    // Runs until the side's current throw has been reported and the host has told the clients.
    void WaitForThrow(PlayerType side) {
        // Only later reports count: with one throw already reported this waits for the second, so
        // call it before the throw lands.
        const int before = Rolls(side).reports;
        ASSERT_TRUE(game->RunUntil([&] { return Rolls(side).reports > before; }, TIMEOUT));
        Frames(2);
    }
    void WaitUntil(const std::function<bool()>& done) { ASSERT_TRUE(game->RunUntil(done, TIMEOUT)); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            game->Frame();
        }
    }
    Entity* Die(PlayerType side, int index) {
        // A negative index becomes a huge size_t, so at() throws for it just as for one past the
        // end.
        return Side(side).playerDiceSet.dice.at(static_cast<size_t>(index));
    }
    void Tap(PlayerType side, std::initializer_list<int> indexes) {
        for (int i : indexes) {
            Human(side).DieClicked(Die(side, i));
        }
    }

    std::filesystem::path dataFolder;
    RecordingAnalyticsSink analytics;
    ScriptedAdService ads;
    std::unique_ptr<HeadlessGame> game;
    std::map<PlayerType, std::unique_ptr<ScriptedRolls>> rolls;
};

}  // namespace sixdice::test
