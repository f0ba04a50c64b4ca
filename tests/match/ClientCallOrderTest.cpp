#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "MatchTestScene.h"
#include "RemotePeer.h"

namespace sixdice::test {
namespace {

using Order = RemoteGameScene;

std::string CallName(std::uint32_t id) {
    static const std::map<std::uint32_t, std::string> names = {
        {GameSetup::RPC_CLIENT_SETUP, "ClientSetup"},
        {GameHandler::RPC_UPDATE_GAME_STATE, "UpdateGameState"},
        {GameHandler::RPC_SHOW_GAME_RESULTS, "ShowGameResults"},
        {GameHandler::RPC_ROLL_FOR_REWARD, "RollForReward"},
        {PlayerAgentHandler::RPC_THINKING_HANDLER, "Thinking"},
        {PlayerAgentHandler::RPC_ENABLE_TAB_FOR_CLIENT, "EnableTab"},
        {PlayerAgentHandler::RPC_WILL_ROLL_HANDLER, "WillRoll"},
        {PlayerAgentHandler::RPC_PLAY_ROLLING_SOUND, "RollingSound"},
        {PlayerAgentHandler::RPC_WILL_PASS_HANDLER, "WillPass"},
        {PlayerAgentHandler::RPC_DID_BUST_HANDLER, "DidBust"},
        {PlayerAgentHandler::RPC_WILL_PICKUP_DICE, "WillPickupDice"},
    };
    const auto found = names.find(id);
    return found != names.end() ? found->second : "";
}

// The match's own client calls as the joining device received them, from the game's set-up on.
std::vector<std::string> MatchCalls(const std::vector<std::uint32_t>& ids) {
    std::vector<std::string> calls;
    for (std::uint32_t id : ids) {
        if (std::string name = CallName(id); !name.empty() && (!calls.empty() || name == "ClientSetup")) {
            calls.push_back(std::move(name));
        }
    }
    return calls;
}

TEST_F(Order, OneTurnOfEachSideReachesTheJoinerInTheOrderOfOurProtocolTable) {
    GameOptions options = GameOptions::CustomGame(2000, FirstTurn::Player, 0, 0);
    options.againstAI = false;
    Creator().AssignNextMultiplayerGame(options);
    HostSession();
    RemotePeer& client = Join();
    ASSERT_TRUE(RunUntil([] {
        const GameHandler* handler = GameHandler::singleton;
        return handler != nullptr && handler->playerDicePlayer != nullptr &&
               handler->opponentDicePlayer != nullptr && handler->playerDicePlayer->ready &&
               handler->opponentDicePlayer->ready;
    }));
    GameHandler& handler = *GameHandler::singleton;
    std::map<PlayerType, std::unique_ptr<ScriptedRolls>> rolls;
    for (DicePlayer* side : {handler.playerDicePlayer, handler.opponentDicePlayer}) {
        rolls[side->playerType.Get()] = std::make_unique<ScriptedRolls>(*side);
        side->GetEntity().GetComponent<DiceRoller>()->dicePlayer = rolls[side->playerType.Get()].get();
    }
    rolls[PlayerType::Player]->script = {{1, 5, 2, 3, 4, 6}};
    rolls[PlayerType::Opponent]->script = {{2, 2, 3, 4, 6, 6}};
    ASSERT_TRUE(RunUntil([&] { return rolls[PlayerType::Player]->reports == 1; }));
    Frames(2);
    HumanPlayerInterface& human = *handler.playerDicePlayer->GetEntity().GetComponent<HumanPlayerInterface>();
    human.DieClicked(handler.playerDicePlayer->playerDiceSet.dice[0]);
    Frames(2);
    human.PassTapped();
    ASSERT_TRUE(RunUntil([&] { return rolls[PlayerType::Opponent]->reports == 1; }));
    const std::vector<std::string> expected = {
        "ClientSetup",
        // The first throw: the dice wait off the table already, nothing is picked up.
        "UpdateGameState",
        "WillRoll",
        "RollingSound",
        // It scores.
        "Thinking",
        "UpdateGameState",
        "EnableTab",
        "EnableTab",
        // A die tapped.
        "Thinking",
        "UpdateGameState",
        "EnableTab",
        "EnableTab",
        // Pass, then the other side's turn begins with its automatic throw.
        "UpdateGameState",
        "WillPass",
        "WillRoll",
        "UpdateGameState",
        "RollingSound",
        // It busts: the turn comes back, and this side's dice are fetched from the table.
        "UpdateGameState",
        "DidBust",
        "WillPickupDice",
        "WillRoll",
        "UpdateGameState",
        "RollingSound",
    };
    // The throw after the bust waits for the busted plank to leave the felt.
    ASSERT_TRUE(RunUntil([&] { return MatchCalls(client.calls).size() >= expected.size(); }));
    Frames(2);
    EXPECT_EQ(MatchCalls(client.calls), expected);
}

}  // namespace
}  // namespace sixdice::test
