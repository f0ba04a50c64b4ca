#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MatchTestScene.h"
#include "RemotePeer.h"
#include "platform/netfw/NetReader.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/RemoteCallRegistry.h"

namespace sixdice::test {
namespace {

// Our protocol table, written out by hand and never from the code's constants: every build
// that plays together must agree on these numbers, so a slip in one of them fails here.
// Arguments in wire order, one letter per single value: p packed, i int32, b bool, f float32,
// s string, e entity reference; O GameOptions, G GameStateStruct, D PlayerData.
struct GoldenCall {
    std::string_view className;
    std::string_view name;
    std::uint32_t id;
    RemoteCallKind kind;
    std::string_view arguments;
};

constexpr RemoteCallKind CMD = RemoteCallKind::Command;
constexpr RemoteCallKind RPC = RemoteCallKind::ClientCall;

constexpr GoldenCall GOLDEN[] = {
    {"DicePlayer", "CmdSetPlayerData", 0x4C5D5645, CMD, "D"},
    {"HumanPlayerInterface", "CmdDieClickHandler", 0xAC9BD4F7, CMD, "e"},
    {"HumanPlayerInterface", "CmdRollTabClickHandler", 0xC592C3CF, CMD, ""},
    {"HumanPlayerInterface", "CmdPassTabClickHandler", 0xC9E5C5BB, CMD, ""},
    {"HumanPlayerInterface", "CmdConcedeHandler", 0x975A7450, CMD, "i"},
    {"HumanPlayerInterface", "CmdRequestCoach", 0x3C0AC4E1, CMD, ""},
    {"HumanPlayerInterface", "RpcCoachAnswer", 0x3C0AC4E2, RPC, "b"},
    {"DicePlayer", "RpcFetchPlayerData", 0x59666207, RPC, ""},
    {"DieStateController", "RpcPlaySelectedSound", 0x8A6D5BFD, RPC, ""},
    {"DieStateController", "RpcPlayHitSound", 0x7DD4E2D3, RPC, "f"},
    {"GameHandler", "RpcUpdateGameState", 0x14C36728, RPC, "G"},
    {"GameHandler", "RpcShowGameResults", 0x4CD30E99, RPC, "i"},
    {"GameHandler", "RpcRollForReward", 0x329D8C0D, RPC, ""},
    {"GameSetup", "RpcClientSetup", 0xEEDD1B11, RPC, "O"},
    {"PlayerAgentHandler", "RpcThinkingHandler", 0x8463829E, RPC, ""},
    {"PlayerAgentHandler", "RpcEnableTabForClient", 0x6A3E655E, RPC, "iib"},
    {"PlayerAgentHandler", "RpcWillRollHandler", 0x3E3987FF, RPC, ""},
    {"PlayerAgentHandler", "RpcPlayRollingSound", 0xDA84387A, RPC, ""},
    {"PlayerAgentHandler", "RpcWillPassHandler", 0x9D7335EB, RPC, ""},
    {"PlayerAgentHandler", "RpcDidBustHandler", 0xC0798D13, RPC, ""},
    {"PlayerAgentHandler", "RpcWillPickupDice", 0x8D6CF611, RPC, ""},
    {"BustPlankPhysics", "RpcPlayThrowClip", 0xB3471CF3, RPC, ""},
    {"InBoundsLayerHandler", "RpcSyncLayer", 0x42C0E92D, RPC, "p"},
};

// The structured values field by field: GameOptions is gameType, rewardRateModifiers (global,
// rarity), winningScore, firstTurn, pointsToStart, komi, againstAI, tokenCost; GameStateStruct is
// the options, currentPlayerTurn and the two sides' banked, round and selected points.
constexpr std::string_view GAME_OPTIONS = "ipppippbp";
const std::string GAME_STATE = std::string(GAME_OPTIONS) + "ipppppp";

// Reads the arguments as our protocol table lays them out; each value as text, in order.
class GoldenReader {
public:
    explicit GoldenReader(const std::vector<std::uint8_t>& bytes) : reader_(bytes) {}

    std::vector<std::string> Read(std::string_view layout) {
        std::vector<std::string> values;
        for (const char code : layout) {
            switch (code) {
                case 'O':
                    Append(values, Read(GAME_OPTIONS));
                    break;
                case 'G':
                    Append(values, Read(GAME_STATE));
                    break;
                case 'D':
                    Append(values, ReadPlayerData());
                    break;
                default:
                    values.push_back(ReadSingle(code));
            }
        }
        return values;
    }
    bool Ok() const { return reader_.Ok(); }
    bool AtEnd() const { return reader_.AtEnd(); }

private:
    static void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
        to.insert(to.end(), more.begin(), more.end());
    }
    std::string ReadSingle(char code) {
        switch (code) {
            case 'p':
            case 'e':
                return std::to_string(reader_.ReadPacked());
            case 'i':
                return std::to_string(reader_.ReadInt32());
            case 'b':
                return reader_.ReadBool() ? "true" : "false";
            case 'f':
                return std::to_string(reader_.ReadFloat());
            case 's':
                return reader_.ReadString();
            default:
                ADD_FAILURE() << "no such encoding: " << code;
                return {};
        }
    }
    // version, name, playDiceIds (array of string), diceCollection (array of dieId, quantity).
    std::vector<std::string> ReadPlayerData() {
        std::vector<std::string> values = Read("ps");
        for (std::string_view element : {"s", "sp"}) {
            const std::uint16_t count = reader_.ReadUInt16();
            values.push_back(std::to_string(count));
            for (std::uint16_t i = 0; i < count && reader_.Ok(); ++i) {
                Append(values, Read(element));
            }
        }
        return values;
    }

    NetReader reader_;
};

const GoldenCall* Golden(MessageType type, std::uint32_t id) {
    for (const GoldenCall& call : GOLDEN) {
        if (call.id == id && (call.kind == CMD) == (type == MessageType::Command)) {
            return &call;
        }
    }
    return nullptr;
}

// A host and a joining device play a short game: both sides bust once, then the host's side banks
// the winning score with a single 1; meanwhile the joiner taps, rolls, passes and concedes.
class WireIdentifiers : public RemoteGameScene {
protected:
    static constexpr int WINNING_SCORE = 100;
    static constexpr int POINTS_TO_START = 50;

    void PlayTheGame() {
        GameOptions options = GameOptions::CustomGame(WINNING_SCORE, FirstTurn::Player, POINTS_TO_START, 0);
        options.againstAI = false;
        Creator().AssignNextMultiplayerGame(options);
        HostSession();
        joiner = &Join();
        ASSERT_TRUE(RunUntil([] {
            const GameHandler* handler = GameHandler::singleton;
            return handler != nullptr && handler->playerDicePlayer != nullptr &&
                   handler->opponentDicePlayer != nullptr && handler->playerDicePlayer->ready &&
                   handler->opponentDicePlayer->ready;
        }));
        GameHandler& handler = *GameHandler::singleton;
        played = handler.gameStateStruct.gameOptions;
        std::map<PlayerType, std::unique_ptr<ScriptedRolls>> rolls;
        for (DicePlayer* side : {handler.playerDicePlayer, handler.opponentDicePlayer}) {
            rolls[side->playerType.Get()] = std::make_unique<ScriptedRolls>(*side);
            side->GetEntity().GetComponent<DiceRoller>()->dicePlayer = rolls[side->playerType.Get()].get();
        }
        rolls[PlayerType::Player]->script = {{2, 2, 3, 4, 6, 6}, {1, 5, 2, 3, 4, 6}};
        rolls[PlayerType::Opponent]->script = {{2, 2, 3, 4, 6, 6}};
        ASSERT_TRUE(RunUntil([&] { return rolls[PlayerType::Opponent]->reports == 1; }));

        // The joiner's person taps one of its dice, then Roll and Pass, all refused after its bust.
        // The joiner here builds no table; the die is named by the net id every peer knows it by.
        HumanPlayerInterface* remote = joiner->Human(PlayerType::Opponent);
        ASSERT_NE(remote, nullptr);
        Entity& tapped = *handler.opponentDicePlayer->playerDiceSet.dice.at(2);
        tappedDieNetId = tapped.GetComponent<NetworkIdentity>()->NetId();
        remote->DieClicked(&tapped);
        remote->RollTapped();
        remote->PassTapped();
        remote->RequestCoach();

        ASSERT_TRUE(RunUntil([&] { return rolls[PlayerType::Player]->reports == 2; }));
        Frames(2);
        HumanPlayerInterface& human =
            *handler.playerDicePlayer->GetEntity().GetComponent<HumanPlayerInterface>();
        human.DieClicked(handler.playerDicePlayer->playerDiceSet.dice[0]);
        Frames(2);
        human.PassTapped();
        ASSERT_TRUE(RunUntil([&] { return !handler.gameInProgress.Get(); }));
        remote->SendConcede(PlayerType::Opponent);
        Frames(30);
    }

    GameOptions played;
    RemotePeer* joiner = nullptr;
    std::uint32_t tappedDieNetId = 0;
};

TEST_F(WireIdentifiers, EveryCallIsRegisteredUnderItsIdentifierNameAndClassInOurProtocolTable) {
    PlayTheGame();
    const RemoteCallRegistry& registry = RemoteCallRegistry::Instance();
    std::set<std::uint32_t> ids;
    for (const GoldenCall& golden : GOLDEN) {
        SCOPED_TRACE(golden.name);
        EXPECT_TRUE(ids.insert(golden.id).second) << "identifiers are unique";
        const RemoteCallInfo* call = registry.Find(golden.id);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->name, golden.name);
        EXPECT_EQ(call->className, golden.className);
        EXPECT_EQ(call->kind, golden.kind);
        EXPECT_EQ(registry.ClassChannel(golden.className), 0);
    }
}

TEST_F(WireIdentifiers, EveryCallTravelsUnderItsIdentifierWithItsArgumentsInWireOrder) {
    PlayTheGame();
    std::set<std::string_view> seen;
    std::map<std::string_view, std::vector<std::vector<std::string>>> values;
    for (const SpiedCall& spied : joiner->wire) {
        const GoldenCall* golden = Golden(spied.type, spied.id);
        if (golden == nullptr) {
            ADD_FAILURE() << "an identifier not in our protocol table: " << spied.id;
            continue;
        }
        SCOPED_TRACE(golden->name);
        GoldenReader reader(spied.arguments);
        values[golden->name].push_back(reader.Read(golden->arguments));
        EXPECT_TRUE(reader.Ok());
        EXPECT_TRUE(reader.AtEnd()) << "bytes after the arguments of our protocol table";
        seen.insert(golden->name);
    }
    for (const GoldenCall& golden : GOLDEN) {
        EXPECT_TRUE(seen.contains(golden.name)) << golden.name << " never travelled";
    }

    // Values that show the order: a field out of place would show another number here.
    using Row = std::vector<std::string>;
    const auto number = [](auto value) { return std::to_string(static_cast<int>(value)); };
    const Row sent = {number(played.gameType),
                      number(played.rewardRateModifiers.global),
                      number(played.rewardRateModifiers.rarity),
                      number(WINNING_SCORE),
                      "0",  // first turn: Player
                      number(POINTS_TO_START),
                      "0",  // no komi
                      "false",
                      number(played.tokenCost)};
    ASSERT_EQ(values["RpcClientSetup"].size(), 1u);
    EXPECT_EQ(values["RpcClientSetup"][0], sent);
    // After the winning pass: the options, the host's side (0) on turn with the winning score
    // banked, the joiner's side with nothing banked.
    bool banked = false;
    for (const Row& state : values["RpcUpdateGameState"]) {
        ASSERT_EQ(state.size(), 16u);
        EXPECT_EQ(Row(state.begin(), state.begin() + 9), sent);
        banked =
            banked || (state[9] == "0" && state[10] == std::to_string(WINNING_SCORE) && state[13] == "0");
    }
    EXPECT_TRUE(banked);
    EXPECT_EQ(values["RpcShowGameResults"], std::vector<Row>{Row{"0"}});
    EXPECT_EQ(values["CmdConcedeHandler"], std::vector<Row>{Row{"1"}});
    EXPECT_EQ(values["CmdDieClickHandler"], std::vector<Row>{Row{std::to_string(tappedDieNetId)}});
    // Side, control (Roll 0, Pass 1), enabled.
    const std::set<Row> tabs(values["RpcEnableTabForClient"].begin(), values["RpcEnableTabForClient"].end());
    EXPECT_TRUE(tabs.contains(Row{"0", "0", "false"}));
    EXPECT_TRUE(tabs.contains(Row{"0", "1", "false"}));
    EXPECT_TRUE(tabs.contains(Row{"0", "0", "true"}));
    // Version, name, six play dice, then the collection's count.
    ASSERT_EQ(values["CmdSetPlayerData"].size(), 1u);
    const Row& data = values["CmdSetPlayerData"][0];
    ASSERT_GE(data.size(), 9u);
    EXPECT_EQ(data[2], "6");
    EXPECT_EQ(data[3], joiner->catalogue->defaultDie->id);
}

}  // namespace
}  // namespace sixdice::test
