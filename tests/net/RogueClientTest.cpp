/*
 * Runs a complete game host and plays hand-made packets against it over loopback, checking that
 * messages the rules or the framework refuse leave the game as it was, while legal ones still
 * work. The fixture starts the host in SetUp; ConnectRogue or JoinAsOpponent then brings the
 * joiner in, and ReachChoosing advances the game to a known, resting point. From there a table of
 * attempts goes through ExpectRefused, which compares the log, a text dump of the host and the
 * refusal counter before and after. Host and rogue share one thread, so nothing moves on either
 * end unless a test pumps frames. Several tests finish by playing on, to show that the host still
 * works after what it refused.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "RogueClient.h"
#include "app/scene/GameScene.h"
#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "match/GameSetup.h"
#include "match/HumanPlayerInterface.h"
#include "match/NetworkConfig.h"
#include "match/PlayerAgentHandler.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Signal.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/TransformDelta.h"
#include "platform/netfw/TransformSnapshot.h"
#include "progression/CollectibleDie.h"
#include "progression/DiceCollection.h"
#include "rules/DiceAIBasic.h"
#include "table/DieAppearance.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"
#include "ui/controls/TabButtonType.h"

namespace sixdice::test {
namespace {

using Human = HumanPlayerInterface;

// The prefix puts the level into the compared text, so a refusal logged at the wrong level fails
// the comparison even when its wording is right. Refusals() spells the captured records through
// the same two functions.
std::string Error(const std::string& text) {
    return "error: " + text;
}

std::string Warning(const std::string& text) {
    return "warning: " + text;
}

// A packet holding just this message.
Bytes Single(Bytes message) {
    // The frame is the message's packed length followed by its bytes. An empty message becomes a
    // packet with just a length of zero, which is how the table below reaches the host's
    // empty-message refusal.
    return wire::Packet({std::move(message)});
}

// One thing the rogue tries: its packets, the warnings and errors the host must log for it (in
// order, nothing else), and how many of its commands the game's own rules turn down silently.
struct Attempt {
    // Shown through SCOPED_TRACE when a check fails, so it should identify the attempt within its
    // table.
    std::string name;
    // Sent one by one as they stand, on the reliable channel. Framing is part of the content here:
    // some attempts carry a deliberately wrong length.
    std::vector<Bytes> packets;
    // Full texts with their level prefix, built by the fixture's helpers. An empty list means that
    // the host must stay silent.
    std::vector<std::string> logged;
    // The expected rise of the game's refusedCommands counter. It stays 0 when the framework turns
    // a message down before a command handler runs, and an attempt may expect both a log text and
    // a count, as a tap on a die that may not be clicked does.
    int refusedByTheRules = 0;
};

// A LAN host (a whole headless device over real ENet on 127.0.0.1) and a rogue joiner that plays
// the Opponent side by hand-made messages.
// Trap: every refusal is checked after the host has read a marker sent behind it on the same
// reliable channel, so "nothing happened" is never just "nothing arrived yet".
class RogueClientTest : public ::testing::Test {
protected:
    // Must stay above any net id the host hands out during a test; otherwise the attempts that use
    // it would reach a real entity.
    static constexpr std::uint32_t NO_SUCH_NET_ID = 999999;
    // Must be a type the host does not know and no attempt uses. SendAndRead finds the end of an
    // attempt by this number in the log text, so an attempt with the same type would cut its own
    // result short.
    static constexpr std::uint32_t MARKER_TYPE = 4242;

    // The order matters: the transport factory and data folder go into the options before the host
    // is built, and game options, port and peer limits are set before StartHost uses them. A
    // failed assertion here keeps the test body from running, while TearDown still runs.
    void SetUp() override {
        // The process id separates test processes running side by side, and the counter separates
        // the fixtures within one process, so no two hosts share a data folder.
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("sixdice-rogue-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        SceneOptions options;
        const EnetSettings settings = Settings();
        // Port 0 and the port the host got: no race with other tests for a free one.
        options.transportFactory = [this, settings] {
            auto transport = std::make_unique<EnetTransport>(settings);
            // Keeps a plain pointer before ownership passes to the caller, because the port is
            // asked of the transport itself later. It does not own the transport, and a further
            // call of the factory would overwrite it.
            hostTransport = transport.get();
            return transport;
        };
        options.dataFolder = folder / "host";
        host = std::make_unique<HeadlessGame>(5, options);
        ASSERT_TRUE(host->Ok());
        GameCreator& creator = *host->Content().gameCreator;
        GameOptions lan = GameOptions::LAN();
        // The host's side opens the game, so after joining the rogue is off turn, which the tests
        // of refused commands start from.
        lan.firstTurn = FirstTurn::Player;
        // Out of reach, so no game ends by itself while the rogue tries things.
        lan.winningScore = 1000000;
        creator.AssignNextMultiplayerGame(lan);
        creator.ConfigureNetworkManager(NetworkConfig::Wifi());
        Manager().networkPort = 0;
        // Each refusal is looked at one by one here: none is folded into a count, no peer dropped.
        Manager().peerLimits = {.errorsLoggedPerWindow = std::numeric_limits<int>::max(),
                                .errorsBeforeDrop = std::numeric_limits<int>::max()};
        ASSERT_NE(Manager().StartHost(), nullptr);
        // The system picks the port while StartHost opens the transport, so it can be read only
        // from here on. ConnectRogue and the second joiner dial this number.
        port = hostTransport->BoundPort();
        ASSERT_NE(port, 0);
    }

    // Used for both ends of the link, by SetUp for the host and by ConnectRogue for the rogue. It
    // is virtual so a derived fixture can change both at once; that works because SetUp runs on
    // the finished object, whereas a call from the base constructor would not reach the override.
    virtual EnetSettings Settings() const {
        EnetSettings settings;
        settings.bindAddress = "127.0.0.1";
        return settings;
    }

    void TearDown() override {
        // The host goes first because its data folder lies inside the one removed next. The reset
        // also does no harm if SetUp stopped before the host was built.
        host.reset();
        std::filesystem::remove_all(folder);
    }

    NetworkGameManager& Manager() { return *host->Content().networkManager; }
    // Needs a started host, as SetUp leaves it.
    NetworkServer& Server() { return *Manager().Server(); }
    // Dereferences the singleton without a check, so it is valid only while a game exists.
    // Predicates that may run earlier test GameHandler::singleton for null before they call this
    // or anything built on it, such as Side or HostState.
    GameHandler& Game() { return *GameHandler::singleton; }
    DicePlayer& Side(PlayerType side) {
        return side == PlayerType::Player ? *Game().playerDicePlayer : *Game().opponentDicePlayer;
    }
    // The entity must carry a NetworkIdentity; the result of GetComponent is used unchecked.
    static std::uint32_t NetIdOf(const Entity& entity) {
        return entity.GetComponent<NetworkIdentity>()->NetId();
    }
    std::uint32_t PlayerNetId(PlayerType side) { return NetIdOf(Side(side).GetEntity()); }
    // The index counts from 0, while the host's log counts dice from 1. An index past the set
    // throws through at().
    std::uint32_t DieNetId(PlayerType side, int index) {
        return NetIdOf(*Side(side).playerDiceSet.dice.at(static_cast<size_t>(index)));
    }
    // Valid once the rogue has noted a spawn marked as its local player; before that the optional
    // is empty and must not be dereferenced. With two local players it gives the one with the
    // lower net id, because RogueClient walks a map ordered by net id.
    std::uint32_t Own() { return *rogue.LocalPlayerNetId(); }
    // The host's own local connection counts as one of the server's connections, so the rogue is
    // the second entry. at() throws when nobody has joined or the link is gone.
    NetworkConnection& RogueConnection() { return *Server().Connections().at(1); }

    // ENet keeps real time, the host a manual clock: frames are paced a little.
    void Frame() {
        // One step for both ends. Polling the rogue here is also what keeps its ENet answering, so
        // a loop that ran the host alone would in time look like a dead link.
        host->Frame();
        rogue.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Tests the condition before each frame, so a condition that already holds costs no frame.
    // With at least a millisecond of sleep per frame, the default bound of 6000 frames gives ENet
    // at least six seconds of real time.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 6000) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) {
                return true;
            }
            Frame();
        }
        // The last frame ran after the last check in the loop, so its effect is looked at here.
        return done();
    }
    void Pump(int frames) {
        // The condition never holds, so exactly this many frames run, and the false it returns
        // means nothing.
        PumpUntil([] { return false; }, frames);
    }

    void ConnectRogue() {
        EnetSettings settings = Settings();
        // Its own ENet would refuse to send what the host's must refuse to take.
        settings.maximumPacketBytes = 8u << 20;
        ASSERT_TRUE(rogue.Connect(port, settings));
        // Waits for both ends, since each learns of the link in its own frame. The host counts 2
        // connections then: its local one and the rogue's.
        ASSERT_TRUE(PumpUntil([&] { return rogue.IsConnected() && Server().Connections().size() == 2; }));
    }

    // Six times the catalogue's default die, one per die of the set. It gives an honest record for
    // joining and also serves the attempt that sends player data for the host's player.
    PlayerData RoguePlayerData() const {
        PlayerData data;
        data.name = "Rogue";
        data.playDiceIds.assign(6, host->Content().catalogue->defaultDie->id);
        return data;
    }

    // What an honest joiner does, by hand: ready, ask for its player, answer with its player data.
    void JoinAsOpponent() {
        ConnectRogue();
        // Both messages travel in one packet and are read in order. Ready has to come first: the
        // host refuses a player controller on a connection that is not ready.
        rogue.Send({wire::Ready(), wire::AddPlayer(0)});
        // The command below is addressed to the rogue's own player, whose net id is known only
        // once its spawn message has arrived.
        ASSERT_TRUE(PumpUntil([&] { return rogue.LocalPlayerNetId().has_value(); }));
        rogue.Send({wire::Command(Own(), DicePlayer::CMD_SET_PLAYER_DATA, RoguePlayerData())});
        ASSERT_TRUE(
            PumpUntil([&] { return GameHandler::singleton != nullptr && Game().gameInProgress.Get(); }));
        // Listens on both players once the game runs, noting at which throw each was last asked to
        // think. The side is captured by value because the loop variable changes, and its numeric
        // value indexes thoughtOnThrow, so Player and Opponent must be 0 and 1.
        for (PlayerType side : {PlayerType::Player, PlayerType::Opponent}) {
            Side(side).m_Thinking.AddListener(
                [this, side] { thoughtOnThrow[static_cast<int>(side)] = Game().counters.throws; });
        }
    }

    // The side is on turn, its throw has scored and it may select dice.
    bool Choosing(PlayerType side) {
        // The null test must stay first, as the rest reads the running game.
        if (GameHandler::singleton == nullptr || !Game().gameInProgress.Get() ||
            Game().gameStateStruct.currentPlayerTurn != side) {
            return false;
        }
        const DicePlayer& player = Side(side);
        // Comparing throw counts tells a scored throw from an older one. If m_Thinking last came
        // at throw 7 and the count is 7, the side may choose; the next throw makes it 8, and the
        // answer is false until m_Thinking comes again.
        return !player.diceRolling && !player.passing &&
               thoughtOnThrow[static_cast<int>(side)] == Game().counters.throws;
    }

    // The dice the computer's rules would set aside on the rogue's current throw.
    std::vector<Entity*> RogueScoringDice() {
        // Reads the Opponent's last score result without a null check, so call it only while
        // Choosing(PlayerType::Opponent) holds. The pointers it returns are the host's own dice.
        const GameStateStruct& state = Game().gameStateStruct;
        // A fresh generator with a fixed seed gives the same advice each time for the same throw,
        // and asking draws nothing from the host's own random numbers.
        Random random(3);
        return DiceAIBasic::Act(state.gameOptions.pointsToStart, state.gameOptions.winningScore,
                                *Side(PlayerType::Opponent).lastScoreSetResult,
                                state.opponentPoints.bankedPoints, state.opponentPoints.roundPoints, random)
            .diceToSelect;
    }

    // A legal turn of the rogue's side, sent as taps: its scoring dice, then Pass.
    bool RoguePlaysItsTurn() {
        // The list is worked out once, before the first tap goes out, so the host's reaction to
        // one tap cannot change which dice follow.
        for (Entity* die : RogueScoringDice()) {
            rogue.Send({wire::Command(Own(), Human::CMD_DIE_CLICK_HANDLER, NetIdOf(*die))});
        }
        // Goes out on the same reliable channel as the taps and so is read after them. A Pass read
        // first would be refused, since nothing would be selected yet.
        rogue.Send({wire::Command(Own(), Human::CMD_PASS_TAB_CLICK_HANDLER)});
        // Success is simply that the turn has gone to the host's side, so the call means something
        // only if the rogue was on turn when it was made.
        return PumpUntil([&] { return Game().gameStateStruct.currentPlayerTurn == PlayerType::Player; });
    }

    // Runs the game until `side` may choose on a table at rest; the rogue plays its own turns
    // legally on the way, the host's side needs a bot for its turns.
    bool ReachChoosing(PlayerType side) {
        // A pass through the loop is used up by one legal turn of the rogue, so the bound stops a
        // game that keeps going round without ever letting the wanted side choose.
        for (int turn = 0; turn < 20; ++turn) {
            if (!PumpUntil([&] { return Choosing(side) || Choosing(PlayerType::Opponent); })) {
                return false;
            }
            // Checked before the rogue plays. When the wanted side is the Opponent, the wait above
            // can only end here, so the rogue never plays away the turn the caller asked for.
            if (Choosing(side)) {
                return TableAtRest();
            }
            if (!RoguePlaysItsTurn()) {
                return false;
            }
        }
        return false;
    }

    bool TableAtRest() {
        // Compares two dumps 20 frames apart and takes equal text as rest, for up to 100 rounds or
        // 2000 frames. ExpectRefused relies on this: a die still settling would look like a change
        // made by the rogue.
        for (int tries = 0; tries < 100; ++tries) {
            const std::string before = HostState();
            Pump(20);
            if (HostState() == before) {
                return true;
            }
        }
        return false;
    }

    // Everything a rogue must not change, as text so a difference shows where it is.
    std::string HostState() {
        std::ostringstream out;
        // Nine significant digits are enough to tell any two different 32-bit floats apart, so
        // even the smallest shift of a die shows up in the text.
        out << std::setprecision(9);
        // Needs a running game with both players present. The refusedCommands counter is left out
        // of the dump on purpose of comparison: it rises with each refusal by the rules, and
        // ExpectRefused checks it separately.
        const GameHandler& game = Game();
        const GameStateStruct& state = game.gameStateStruct;
        const GameOptions& options = state.gameOptions;
        const auto points = [&out](const char* name, const PlayerPointsStruct& p) {
            out << name << ' ' << p.bankedPoints << '/' << p.roundPoints << '/' << p.selectedPoints << '\n';
        };
        out << "options " << static_cast<int>(options.gameType) << ' ' << options.rewardRateModifiers.global
            << ' ' << options.rewardRateModifiers.rarity << ' ' << options.winningScore << ' '
            << static_cast<int>(options.firstTurn) << ' ' << options.pointsToStart << ' ' << options.komi
            << ' ' << options.againstAI << ' ' << options.tokenCost << '\n';
        out << "turn " << static_cast<int>(state.currentPlayerTurn) << '\n';
        points("player", state.playerPoints);
        points("opponent", state.opponentPoints);
        out << "inProgress " << game.gameInProgress.Get() << " tokenCost " << game.tokenCost.Get()
            << " disconnected " << game.gameDisconnected << " side " << static_cast<int>(game.gamePlayerType)
            << '\n';
        for (PlayerType side : {PlayerType::Player, PlayerType::Opponent}) {
            const DicePlayer& player = Side(side);
            out << player.GetEntity().name << " type " << static_cast<int>(player.playerType.Get())
                << " data " << player.playerData.Get().ToJson() << " rolling " << player.diceRolling
                << " passing " << player.passing << " ai " << player.aiPlayer << " flags";
            for (size_t i = 0; i < 6; ++i) {
                // Two digits per die, selected then locked: " 10" is a selected die that is not
                // locked.
                out << ' ' << player.selected[i] << player.locked[i];
            }
            out << '\n';
            for (const Entity* die : player.playerDiceSet.dice) {
                out << "  " << die->name << " state "
                    << static_cast<int>(die->GetComponent<DiePhysicsHandler>()->State()) << " selected "
                    << die->GetComponent<DieStateController>()->isSelected.Get() << " visible "
                    << die->GetComponent<DieStateController>()->isVisible.Get() << " look "
                    << die->GetComponent<DieAppearance>()->collectibleDieId.Get() << '\n';
            }
        }
        // Covers what a forged spawn, destroy, ownership change or pose would alter: an added or
        // missing entry, another owner, or a moved entity.
        for (const NetworkIdentity* identity : Server().SpawnedObjects()) {
            const Entity& entity = identity->GetEntity();
            // An entity without an owning client has no connection here; it is written as -1 so
            // that gaining an owner shows as a difference.
            const NetworkConnection* owner = identity->ConnectionToClient();
            const Vec3 position = entity.Position();
            const Quat rotation = entity.Rotation();
            out << "net id " << identity->NetId() << ' ' << identity->TemplateId() << " owner "
                << (owner != nullptr ? owner->ConnectionId() : -1) << " controller "
                << identity->PlayerControllerId() << " at " << position.x << ' ' << position.y << ' '
                << position.z << " turned " << rotation.x << ' ' << rotation.y << ' ' << rotation.z << ' '
                << rotation.w << '\n';
        }
        // A player controller granted by mistake, or a lost connection, would show in this part.
        for (const NetworkConnection* connection : Server().Connections()) {
            out << "connection " << connection->ConnectionId() << " ready " << connection->IsReady()
                << " players";
            for (const NetworkConnection::PlayerController& controller : connection->PlayerControllers()) {
                out << ' ' << controller.playerControllerId << ':' << NetIdOf(*controller.entity);
            }
            out << '\n';
        }
        return out.str();
    }

    // The framework's refusal texts for this rogue's connection.
    std::string Connection() { return "connection " + std::to_string(RogueConnection().ConnectionId()); }
    std::string From() { return " from " + Connection(); }
    // The texts from here on must match the host's wording to the letter, because whole messages
    // are compared. This one is for an entity that exists but belongs to someone else; NoEntity is
    // for a net id that leads nowhere.
    std::string NotOwned(const std::string& command, std::uint32_t netId) {
        return Error("Refused command " + command + From() + ": it does not own net id " +
                     std::to_string(netId));
    }
    std::string NoEntity(const std::string& command, std::uint32_t netId) {
        return Error("Dropped command " + command + From() + ": no entity has net id " +
                     std::to_string(netId));
    }
    std::string UnknownCommand(const std::string& name) {
        return Error("Dropped unknown command " + name + From());
    }
    // These refusals name the call but not the sender, so no connection is added. A call the host
    // has no name for appears as its eight-digit hexadecimal id.
    static std::string CalledOnServer(const std::string& clientCall) {
        return Error("RPC " + clientCall + " called on server.");
    }
    // Takes a long long so that any 32-bit id, such as -1 or INT_MAX, prints unchanged.
    std::string RefusedController(long long id) {
        return Error("Refused player controller " + std::to_string(id) + " for " + Connection() +
                     ": not ready, out of range or already added");
    }
    std::string MalformedAddPlayer() { return Error("Dropped a malformed add-player message" + From()); }
    // Kept apart from Unexpected because SendAndRead needs the bare message to search the log and
    // the prefixed one to find it in the list.
    std::string UnexpectedText(std::uint32_t type) {
        return "Dropped a message of unexpected type " + std::to_string(type) + From();
    }
    std::string Unexpected(std::uint32_t type) { return Error(UnexpectedText(type)); }
    std::string EmptyMessage() { return Error("Dropped an empty message" + From()); }
    std::string MalformedPacket() {
        return Error("Dropped the rest of a malformed packet" + From() +
                     ": a message length runs past its end");
    }
    // For a command whose header cannot be read, so there is no name or net id to report. Offsets
    // in the reason count from the start of the message, type byte included: a lone type byte
    // fails at offset 1.
    std::string MalformedCommand(const std::string& reason) {
        return Error("Dropped a malformed command" + From() + ": " + reason);
    }
    // For a command whose header was read but whose arguments do not decode. Offsets count from
    // the first argument here, so a tap without its die fails at offset 0.
    static std::string BadArguments(const std::string& command, std::uint32_t netId,
                                    const std::string& reason) {
        return Error("Dropped " + command + " for net id " + std::to_string(netId) + ": " + reason);
    }
    // Takes the index from 0 and writes the die's number from 1: index 2 gives "on die 3". The
    // name is that of the tapping player, even when the die belongs to the host's side.
    std::string ClickRefused(int dieIndex) {
        return Warning("Clicking NOT allowed for " + Side(PlayerType::Opponent).GetEntity().name +
                       " on die " + std::to_string(dieIndex + 1));
    }

    // Warnings and errors as the expectations above spell them, in the order logged.
    static std::vector<std::string> Refusals(const LogCapture& log) {
        // Records of other levels are passed over, so the host may log information freely without
        // failing an attempt.
        std::vector<std::string> logged;
        for (const LogRecord& record : log.Records()) {
            if (record.level == LogLevel::Error) {
                logged.push_back(Error(record.message));
            } else if (record.level == LogLevel::Warning) {
                logged.push_back(Warning(record.message));
            }
        }
        return logged;
    }

    // Sends the packets, then the marker, and returns the warnings and errors logged before the
    // marker's own refusal.
    std::vector<std::string> SendAndRead(const std::vector<Bytes>& packets) {
        // Must exist before the first packet goes out, or an early refusal would be missed.
        LogCapture log;
        for (const Bytes& packet : packets) {
            rogue.SendPacket(packet);
        }
        const std::string marker = UnexpectedText(MARKER_TYPE);
        // The reliable channel keeps order, so once the host has refused this message it has read
        // the packets sent before it. It is also what makes an empty result meaningful.
        rogue.Send({wire::OfType(MARKER_TYPE)});
        EXPECT_TRUE(PumpUntil([&] { return log.Contains(LogLevel::Error, marker); }))
            << "the host stopped reading";
        std::vector<std::string> logged = Refusals(log);
        const auto end = std::find(logged.begin(), logged.end(), Error(marker));
        // Drops the marker and whatever was logged after it. If the marker never came, the search
        // gives the end, nothing is cut, and the expectation above has already failed.
        logged.erase(end, logged.end());
        return logged;
    }

    // Needs a running game at rest, because it takes the whole host dump before and after. It
    // fails on an extra log text just as on a missing one.
    void ExpectRefused(const Attempt& attempt) {
        SCOPED_TRACE(attempt.name);
        const std::string before = HostState();
        const int refusedBefore = Game().counters.refusedCommands;
        EXPECT_EQ(SendAndRead(attempt.packets), attempt.logged);
        EXPECT_EQ(HostState(), before);
        // Compares the rise, not the total, so attempts can follow one another in one game.
        EXPECT_EQ(Game().counters.refusedCommands - refusedBefore, attempt.refusedByTheRules);
        EXPECT_TRUE(rogue.IsConnected());
    }

    std::filesystem::path folder;
    // Owned by the host's network side and set by the transport factory; not to be used after the
    // host is reset.
    EnetTransport* hostTransport = nullptr;
    std::uint16_t port = 0;
    std::unique_ptr<HeadlessGame> host;
    RogueClient rogue;
    // Per side, the throw count at its last m_Thinking: equal to the current count once it has scored.
    int thoughtOnThrow[2] = {-1, -1};
};

// Walks through the joining steps in order and tries what is out of place at each: a player before
// Ready, a second Ready, bad controller ids, commands before the game starts, and a third
// participant. It closes by joining honestly, which must still give the rogue the Opponent's side.
TEST_F(RogueClientTest, HandshakeRefusesPlayersBeforeReadyAndControllersTakenOrOutOfRange) {
    ConnectRogue();
    NetworkConnection& local = *Server().LocalConnection();
    // Taken from the local connection, because no game exists yet to ask for its Player side.
    const std::uint32_t hostPlayer = NetIdOf(*local.PlayerFor(0));
    {
        SCOPED_TRACE("before the connection is ready");
        EXPECT_EQ(
            SendAndRead({Single(wire::AddPlayer(0)),
                         Single(wire::Command(hostPlayer, Human::CMD_ROLL_TAB_CLICK_HANDLER))}),
            (std::vector<std::string>{RefusedController(0), NotOwned("CmdRollTabClickHandler", hostPlayer)}));
        EXPECT_FALSE(RogueConnection().IsReady());
        EXPECT_TRUE(RogueConnection().PlayerControllers().empty());
        EXPECT_TRUE(rogue.Objects().empty()) << "nothing is spawned on a connection that is not ready";
    }
    rogue.Send({wire::Ready()});
    // The host's player arriving at the rogue shows that the host has accepted Ready and begun
    // spawning.
    ASSERT_TRUE(PumpUntil([&] { return rogue.Objects().contains(hostPlayer); }));
    EXPECT_TRUE(SendAndRead({Single(wire::Ready())}).empty()) << "a second Ready is ignored";
    // RogueClient counts the spawn messages per net id. A second Ready that was acted on would
    // send the objects again and raise these counts to 2.
    for (const auto& [netId, spawned] : rogue.Objects()) {
        EXPECT_EQ(spawned.spawnMessages, 1) << "net id " << netId << " spawned again";
    }
    rogue.Send({wire::AddPlayer(0)});
    ASSERT_TRUE(PumpUntil([&] { return rogue.LocalPlayerNetId().has_value(); }));
    const std::uint32_t own = Own();
    // Valid ids run from 0 to one below MAX_PLAYER_CONTROLLERS, so the limit itself is the first
    // id refused. The attempt with a trailing byte asks for controller 1, which is free and in
    // range, so only the extra byte can be the reason for the refusal.
    const std::vector<Attempt> attempts = {
        {"controller 0 again", {Single(wire::AddPlayer(0))}, {RefusedController(0)}},
        {"a negative controller", {Single(wire::AddPlayer(-1))}, {RefusedController(-1)}},
        {"the first controller past the limit",
         {Single(wire::AddPlayer(NetworkServer::MAX_PLAYER_CONTROLLERS))},
         {RefusedController(NetworkServer::MAX_PLAYER_CONTROLLERS)}},
        {"the largest controller", {Single(wire::AddPlayer(INT_MAX))}, {RefusedController(INT_MAX)}},
        {"no controller id", {Single(wire::Bare(MessageType::AddPlayer))}, {MalformedAddPlayer()}},
        {"bytes after the controller id",
         {Single(wire::Append(wire::AddPlayer(1), Bytes{0x00}))},
         {MalformedAddPlayer()}},
    };
    // Does not go through ExpectRefused, whose dump needs a game that may not exist yet. Instead
    // it checks that the connection still has its one player under the same net id.
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        EXPECT_EQ(SendAndRead(attempt.packets), attempt.logged);
        ASSERT_EQ(RogueConnection().PlayerControllers().size(), 1u);
        EXPECT_EQ(NetIdOf(*RogueConnection().PlayerFor(0)), own);
    }

    // The game exists but waits for the rogue's player data: nothing may start or end it yet.
    ASSERT_TRUE(PumpUntil([] { return GameHandler::singleton != nullptr; }));
    ASSERT_FALSE(Game().gameInProgress.Get());
    {
        // The two commands are turned down in different ways: the concession logs a warning and is
        // not counted, while Roll is counted and logs nothing. One warning and a rise of 1
        // therefore account for both.
        const int refusedBefore = Game().counters.refusedCommands;
        EXPECT_EQ(SendAndRead({Single(wire::Command(own, Human::CMD_CONCEDE_HANDLER, PlayerType::Opponent)),
                               Single(wire::Command(own, Human::CMD_ROLL_TAB_CLICK_HANDLER))}),
                  std::vector<std::string>{Warning("Concession ignored: the game is not in progress")});
        EXPECT_EQ(Game().counters.refusedCommands - refusedBefore, 1);
        EXPECT_FALSE(Game().gameInProgress.Get());
        EXPECT_EQ(rogue.ClientCallsReceived(GameHandler::RPC_SHOW_GAME_RESULTS), 0);
    }

    // A second joiner is one connection too many for a LAN game.
    {
        LogCapture log;
        EnetTransport intruder;
        const auto peer = intruder.Connect("127.0.0.1", port);
        ASSERT_TRUE(peer.has_value());
        bool intruderDropped = false;
        // Frame polls just the host and the rogue, so this transport must be polled in the
        // condition itself or it would never see its link end. The flag stays set once raised, as
        // later events may follow within the same round.
        ASSERT_TRUE(PumpUntil([&] {
            TransportEvent event;
            while (intruder.Poll(event)) {
                intruderDropped = intruderDropped || event.kind == TransportEvent::Kind::Disconnected;
            }
            return intruderDropped;
        }));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Refused a connection: the session's 2 seats are taken"));
        EXPECT_EQ(Server().Connections().size(), 2u);
    }

    // The rogue still joins as the Opponent, and only as that.
    rogue.Send({wire::Command(own, DicePlayer::CMD_SET_PLAYER_DATA, RoguePlayerData())});
    ASSERT_TRUE(PumpUntil([&] { return GameHandler::singleton != nullptr && Game().gameInProgress.Get(); }));
    // The player spawned at the handshake is the one that becomes the Opponent; its net id stays
    // the same.
    EXPECT_EQ(PlayerNetId(PlayerType::Opponent), own);
    EXPECT_EQ(Side(PlayerType::Opponent).playerType.Get(), PlayerType::Opponent);
    EXPECT_EQ(Side(PlayerType::Opponent).GetEntity().GetComponent<NetworkIdentity>()->ConnectionToClient(),
              &RogueConnection());
    EXPECT_EQ(PlayerNetId(PlayerType::Player), hostPlayer);
    EXPECT_EQ(Side(PlayerType::Player).GetEntity().GetComponent<NetworkIdentity>()->ConnectionToClient(),
              &local);
    EXPECT_EQ(Game().gameStateStruct.currentPlayerTurn, PlayerType::Player);
    EXPECT_TRUE(rogue.IsConnected());
}

// Sends the full table of refused messages while the host's side is to choose, first one by one,
// then in a single burst, then once over the unreliable channel. After that it shows that a second
// player of the rogue has no more rights, and that the game can still be played.
TEST_F(RogueClientTest, WhileTheHostsSideChoosesEveryRogueMessageIsRefusedAndChangesNothing) {
    JoinAsOpponent();
    // No bot plays the host's side yet, so the game stays at this choice for as long as the table
    // runs and any change must come from a message.
    ASSERT_TRUE(ReachChoosing(PlayerType::Player));
    const std::string initial = HostState();
    const std::uint32_t own = Own();
    const std::uint32_t hostPlayer = PlayerNetId(PlayerType::Player);
    const std::uint32_t hostDie = DieNetId(PlayerType::Player, 2);
    const std::uint32_t ownDie = DieNetId(PlayerType::Opponent, 0);
    const std::uint32_t game = Game().NetId();
    // A value below 128 takes one byte when packed. The cut command {0x06, own, 0x80} counts on
    // that: type and net id fill offsets 0 and 1, the 0x80 at offset 2 announces another byte, and
    // reading fails at offset 3.
    ASSERT_LT(own, 128u) << "the hand-built truncations below take net ids of one byte";

    // A well-formed state that differs where HostState would show it. If the host applied it, the
    // turn and the Opponent's banked points would change in the dump.
    GameStateStruct forged = Game().gameStateStruct;
    forged.currentPlayerTurn = PlayerType::Opponent;
    forged.opponentPoints.bankedPoints = 999999;
    // The body of an Update message. Its mask has the one bit of the component's slot set, so slot
    // 2 would give 4; the value that follows is the side the rogue would like to have.
    NetWriter promotion;
    Write(promotion, UpdateHeader{own, 1u << Side(PlayerType::Opponent).NetSlot()});
    promotion.WritePacked(1);
    Write(promotion, PlayerType::Player);
    NetWriter spawn;
    Write(spawn, SpawnHeader{500, SceneTemplateIds::PLAYER, true, 1, Vec3(0.0f), IdentityQuat()});
    spawn.WritePacked(0);
    // A pose nine units up for a die of the host, encoded against no earlier baselines so that the
    // message is complete in itself.
    NetWriter snapshot;
    Write(snapshot,
          MakeTransformDelta(
              1, 1, {TransformSnapshot::FromPose(hostDie, Vec3(0.0f, 9.0f, 0.0f), IdentityQuat(), true)},
              Baselines{}));
    NetWriter destroy;
    destroy.WritePacked(hostPlayer);
    // A play-dice list that claims 65535 ids, then holds 65535 of them and no collection: 393 KiB that
    // would be a whole record but for its last two bytes.
    NetWriter hugeData;
    // The bytes add up to the offset expected in the table: 1 for the packed number, 2 for the
    // name's length and 2 for the count make 5; 65535 ids of 2 length bytes and 4 characters add
    // 393210. Reading then fails at 393215, where the collection's own two bytes should begin.
    hugeData.WritePacked(1);
    hugeData.WriteString("");
    hugeData.WriteUInt16(65535);
    for (int i = 0; i < 65535; ++i) {
        hugeData.WriteString("abcd");
    }
    // Five packed bytes that each announce another, more than 32 bits can hold. The table uses
    // them in three places with three outcomes: as a message type they count as an empty message,
    // as a message length they spoil the packet, and as an argument they fail the command.
    const Bytes overlong = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

    // Log text and count tell which layer refuses. A foreign entity, a client call or broken bytes
    // give an error and no count; the rogue's own player at the wrong moment gives a count, plus a
    // warning if it tapped a real die. In the broken packets {0x05, 0x06} claims five bytes where
    // one follows, and a good message ahead of a bad length is still handled, hence two errors. A
    // new entry must be refused without changing the state, since later ones run on the same game.
    const std::vector<Attempt> attempts = {
        // The other side's player and entities nobody owns.
        {"Roll for the host's player",
         {Single(wire::Command(hostPlayer, Human::CMD_ROLL_TAB_CLICK_HANDLER))},
         {NotOwned("CmdRollTabClickHandler", hostPlayer)}},
        {"Pass for the host's player",
         {Single(wire::Command(hostPlayer, Human::CMD_PASS_TAB_CLICK_HANDLER))},
         {NotOwned("CmdPassTabClickHandler", hostPlayer)}},
        {"a tap on the host's die by the host's player",
         {Single(wire::Command(hostPlayer, Human::CMD_DIE_CLICK_HANDLER, hostDie))},
         {NotOwned("CmdDieClickHandler", hostPlayer)}},
        {"a concession for the host's player",
         {Single(wire::Command(hostPlayer, Human::CMD_CONCEDE_HANDLER, PlayerType::Player))},
         {NotOwned("CmdConcedeHandler", hostPlayer)}},
        {"player data for the host's player",
         {Single(wire::Command(hostPlayer, DicePlayer::CMD_SET_PLAYER_DATA, RoguePlayerData()))},
         {NotOwned("CmdSetPlayerData", hostPlayer)}},
        {"a command to a die",
         {Single(wire::Command(ownDie, Human::CMD_DIE_CLICK_HANDLER, ownDie))},
         {NotOwned("CmdDieClickHandler", ownDie)}},
        {"a command to the game",
         {Single(wire::Command(game, Human::CMD_ROLL_TAB_CLICK_HANDLER))},
         {NotOwned("CmdRollTabClickHandler", game)}},
        {"an entity that does not exist",
         {Single(wire::Command(NO_SUCH_NET_ID, Human::CMD_ROLL_TAB_CLICK_HANDLER))},
         {NoEntity("CmdRollTabClickHandler", NO_SUCH_NET_ID)}},
        {"net id 0",
         {Single(wire::Command(0u, Human::CMD_DIE_CLICK_HANDLER, hostDie))},
         {NoEntity("CmdDieClickHandler", 0)}},
        // Its own player, at a moment the rules do not allow.
        {"Roll when it is not its turn",
         {Single(wire::Command(own, Human::CMD_ROLL_TAB_CLICK_HANDLER))},
         {},
         1},
        {"Pass when it is not its turn",
         {Single(wire::Command(own, Human::CMD_PASS_TAB_CLICK_HANDLER))},
         {},
         1},
        {"a tap on its own die when it is not its turn",
         {Single(wire::Command(own, Human::CMD_DIE_CLICK_HANDLER, ownDie))},
         {ClickRefused(0)},
         1},
        {"a tap on the host's die",
         {Single(wire::Command(own, Human::CMD_DIE_CLICK_HANDLER, hostDie))},
         {ClickRefused(2)},
         1},
        {"a tap on a die that does not exist",
         {Single(wire::Command(own, Human::CMD_DIE_CLICK_HANDLER, NO_SUCH_NET_ID))},
         {},
         1},
        {"a tap on the game instead of a die",
         {Single(wire::Command(own, Human::CMD_DIE_CLICK_HANDLER, game))},
         {},
         1},
        {"a concession naming the host's side",
         {Single(wire::Command(own, Human::CMD_CONCEDE_HANDLER, PlayerType::Player))},
         {},
         1},
        {"a concession naming no side",
         {Single(wire::Command(own, Human::CMD_CONCEDE_HANDLER, static_cast<PlayerType>(7)))},
         {},
         1},
        // Client calls go from the host only.
        {"a forged game state",
         {Single(wire::ClientCall(game, GameHandler::RPC_UPDATE_GAME_STATE, forged))},
         {CalledOnServer("RpcUpdateGameState")}},
        {"forged game results",
         {Single(wire::ClientCall(game, GameHandler::RPC_SHOW_GAME_RESULTS, PlayerType::Opponent))},
         {CalledOnServer("RpcShowGameResults")}},
        {"its own tabs enabled",
         {Single(wire::ClientCall(game, PlayerAgentHandler::RPC_ENABLE_TAB_FOR_CLIENT, PlayerType::Opponent,
                                  TabButtonType::Roll, true))},
         {CalledOnServer("RpcEnableTabForClient")}},
        {"a game set-up",
         {Single(wire::ClientCall(game, GameSetup::RPC_CLIENT_SETUP, forged.gameOptions))},
         {CalledOnServer("RpcClientSetup")}},
        {"a fetch of the host's player data",
         {Single(wire::ClientCall(hostPlayer, DicePlayer::RPC_FETCH_PLAYER_DATA))},
         {CalledOnServer("RpcFetchPlayerData")}},
        {"a client call nobody knows",
         {Single(wire::ClientCall(game, 0x0BADC0DEu))},
         {CalledOnServer("0x0BADC0DE")}},
        {"a client call without its header",
         {Single(wire::Bare(MessageType::ClientCall))},
         {CalledOnServer("0x00000000")}},
        {"a client call sent as a command",
         {Single(wire::Command(game, GameHandler::RPC_UPDATE_GAME_STATE, forged))},
         {UnknownCommand("RpcUpdateGameState")}},
        {"a command nobody knows", {Single(wire::Command(own, 0xDEADBEEFu))}, {UnknownCommand("0xDEADBEEF")}},
        // Spawning, destroying, fields and poses go from the host only.
        {"itself promoted to Player by a field update",
         {Single(wire::Append(wire::Bare(MessageType::Update), promotion.Bytes()))},
         {Unexpected(5)}},
        {"a spawn", {Single(wire::Append(wire::Bare(MessageType::Spawn), spawn.Bytes()))}, {Unexpected(3)}},
        {"a destroy of the host's player",
         {Single(wire::Append(wire::Bare(MessageType::Destroy), destroy.Bytes()))},
         {Unexpected(4)}},
        {"a pose for the host's die",
         {Single(wire::Append(wire::Bare(MessageType::TransformDelta), snapshot.Bytes()))},
         {Unexpected(8)}},
        // Broken bytes.
        {"message type 0", {Single(wire::OfType(0))}, {Unexpected(0)}},
        {"message type 10", {Single(wire::OfType(10))}, {Unexpected(10)}},
        {"the largest message type", {Single(wire::OfType(0xFFFFFFFFu))}, {Unexpected(0xFFFFFFFFu)}},
        {"an empty message", {Single({})}, {EmptyMessage()}},
        {"a type that overflows 32 bits", {Single(overlong)}, {EmptyMessage()}},
        {"a message length past the packet's end", {Bytes{0x05, 0x06}}, {MalformedPacket()}},
        {"a message length that overflows 32 bits", {overlong}, {MalformedPacket()}},
        {"a refused command, then a length past the end",
         {wire::Append(Single(wire::Command(hostPlayer, Human::CMD_ROLL_TAB_CLICK_HANDLER)), Bytes{0x09})},
         {NotOwned("CmdRollTabClickHandler", hostPlayer), MalformedPacket()}},
        {"a command without a net id",
         {Single(wire::Bare(MessageType::Command))},
         {MalformedCommand("truncated: needed 1 bytes at offset 1, 0 left")}},
        {"a command cut inside its identifier",
         {Single(Bytes{0x06, static_cast<std::uint8_t>(own), 0x80})},
         {MalformedCommand("truncated: needed 1 bytes at offset 3, 0 left")}},
        {"a tap without its die",
         {Single(wire::Command(own, Human::CMD_DIE_CLICK_HANDLER))},
         {BadArguments("CmdDieClickHandler", own, "truncated: needed 1 bytes at offset 0, 0 left")}},
        {"a tap whose die id overflows 32 bits",
         {Single(wire::Append(wire::Command(own, Human::CMD_DIE_CLICK_HANDLER), overlong))},
         {BadArguments("CmdDieClickHandler", own, "packed integer does not fit 32 bits")}},
        {"Roll with a byte too many",
         {Single(wire::Append(wire::Command(own, Human::CMD_ROLL_TAB_CLICK_HANDLER), Bytes{0x00}))},
         {BadArguments("CmdRollTabClickHandler", own, "unexpected bytes after its arguments")}},
        {"a concession cut inside its side",
         {Single(wire::Append(wire::Command(own, Human::CMD_CONCEDE_HANDLER), Bytes{0x01, 0x00}))},
         {BadArguments("CmdConcedeHandler", own, "truncated: needed 4 bytes at offset 0, 2 left")}},
        {"a player name of 65535 bytes",
         {Single(wire::Append(wire::Command(own, DicePlayer::CMD_SET_PLAYER_DATA), Bytes{0x01, 0xFF, 0xFF}))},
         {BadArguments("CmdSetPlayerData", own, "string length 65535 exceeds the limit")}},
        {"65535 play dice announced, none sent",
         {Single(wire::Append(wire::Command(own, DicePlayer::CMD_SET_PLAYER_DATA),
                              Bytes{0x01, 0x00, 0x00, 0xFF, 0xFF}))},
         {BadArguments("CmdSetPlayerData", own, "truncated: needed 2 bytes at offset 5, 0 left")}},
        {"65535 play dice sent, the collection missing",
         {Single(wire::Append(wire::Command(own, DicePlayer::CMD_SET_PLAYER_DATA), hugeData.Bytes()))},
         {BadArguments("CmdSetPlayerData", own, "truncated: needed 2 bytes at offset 393215, 0 left")}},
    };
    for (const Attempt& attempt : attempts) {
        ExpectRefused(attempt);
    }

    // The whole barrage again in one burst, every message in its own packet.
    {
        // Joins the packets, expected texts and counts of the table in order, so the result must
        // equal the sum of the single runs. A refusal that left something behind in the reader or
        // the connection would break the sequence.
        std::vector<Bytes> burst;
        std::vector<std::string> logged;
        int refused = 0;
        for (const Attempt& attempt : attempts) {
            burst.insert(burst.end(), attempt.packets.begin(), attempt.packets.end());
            logged.insert(logged.end(), attempt.logged.begin(), attempt.logged.end());
            refused += attempt.refusedByTheRules;
        }
        ExpectRefused({"all of it at once", burst, logged, refused});
    }
    {
        SCOPED_TRACE("the unreliable channel is checked the same");
        // It may lose packets (ENet throttles it after the burst), so the rogue repeats itself.
        LogCapture log;
        const std::string refusal = NotOwned("CmdPassTabClickHandler", hostPlayer);
        // Sends one more copy each frame until a refusal shows up. How many copies arrive is
        // unknown, so the check below asks that each refusal has the expected text, not how many
        // there are.
        ASSERT_TRUE(PumpUntil([&] {
            rogue.SendPacket(Single(wire::Command(hostPlayer, Human::CMD_PASS_TAB_CLICK_HANDLER)),
                             Channel::Unreliable);
            return !Refusals(log).empty();
        }));
        // Copies still on their way land here, not in a later check.
        Pump(50);
        for (const std::string& logged : Refusals(log)) {
            EXPECT_EQ(logged, refusal);
        }
    }
    // Compares with the state before the whole table. This also covers the unreliable stretch,
    // which did not go through ExpectRefused.
    EXPECT_EQ(HostState(), initial);
    EXPECT_EQ(RogueConnection().ConnectionId(), 1);
    EXPECT_TRUE(RogueConnection().IsReady());

    // A further controller in range is the framework's to give: the rogue gets a second player, on its
    // own side again, which can no more act for the host's side than its first.
    rogue.Send({wire::AddPlayer(1)});
    // Waits on the host's side of the connection, because the checks below read the new player
    // from there.
    ASSERT_TRUE(PumpUntil([&] { return RogueConnection().PlayerFor(1) != nullptr; }));
    const Entity& second = *RogueConnection().PlayerFor(1);
    EXPECT_EQ(second.GetComponent<DicePlayer>()->playerType.Get(), PlayerType::Opponent);
    const std::uint32_t secondId = NetIdOf(second);
    // The expected warning is spelled out with this player's own name; ClickRefused would name the
    // player that holds the Opponent's seat.
    const std::vector<Attempt> bySecondPlayer = {
        {"Roll by its second player",
         {Single(wire::Command(secondId, Human::CMD_ROLL_TAB_CLICK_HANDLER))},
         {},
         1},
        {"Pass by its second player",
         {Single(wire::Command(secondId, Human::CMD_PASS_TAB_CLICK_HANDLER))},
         {},
         1},
        {"a tap on the host's die by its second player",
         {Single(wire::Command(secondId, Human::CMD_DIE_CLICK_HANDLER, hostDie))},
         {Warning("Clicking NOT allowed for " + second.name + " on die 3")},
         1},
        {"a concession for the host's side by its second player",
         {Single(wire::Command(secondId, Human::CMD_CONCEDE_HANDLER, PlayerType::Player))},
         {},
         1},
    };
    for (const Attempt& attempt : bySecondPlayer) {
        ExpectRefused(attempt);
    }
    EXPECT_EQ(Game().gameStateStruct.currentPlayerTurn, PlayerType::Player);

    // The game goes on: the host's side plays, then the rogue's own legal turn is accepted.
    host->AddBot(PlayerType::Player);
    // Taken before play resumes, so the later comparison shows that the host's updates still reach
    // the rogue after the barrage.
    const int updatesBefore = rogue.ClientCallsReceived(GameHandler::RPC_UPDATE_GAME_STATE);
    ASSERT_TRUE(ReachChoosing(PlayerType::Opponent));
    ASSERT_TRUE(RoguePlaysItsTurn());
    EXPECT_GT(Game().gameStateStruct.opponentPoints.bankedPoints, 0);
    EXPECT_GT(rogue.ClientCallsReceived(GameHandler::RPC_UPDATE_GAME_STATE), updatesBefore);
    EXPECT_TRUE(rogue.IsConnected());
}

// Puts the rogue on turn, where many of its commands are legal, and checks that the wrong ones are
// still refused before and after it selects dice. Legal taps and a legal Pass in between must go
// through with exactly their effect.
TEST_F(RogueClientTest, OnItsOwnTurnTheRogueMayOnlyPlayItsOwnDiceByTheRules) {
    JoinAsOpponent();
    // The host's side has the first turn and needs a bot to finish it; without one the wait below
    // would run out.
    host->AddBot(PlayerType::Player);
    ASSERT_TRUE(ReachChoosing(PlayerType::Opponent));
    const std::uint32_t own = Own();
    const std::uint32_t hostPlayer = PlayerNetId(PlayerType::Player);
    const std::uint32_t hostDie = DieNetId(PlayerType::Player, 2);
    const std::vector<Entity*> scoring = RogueScoringDice();
    ASSERT_FALSE(scoring.empty());
    const std::uint32_t scoringDie = NetIdOf(*scoring.front());

    // The host's die has index 2, which the rogue's side has as well. The refusal shows that a tap
    // is judged by the die it names and not by its position in the set.
    const std::vector<Attempt> beforeSelecting = {
        {"a tap on the host's die, whose index is free on its own side",
         {Single(wire::Command(own, Human::CMD_DIE_CLICK_HANDLER, hostDie))},
         {ClickRefused(2)},
         1},
        {"its die tapped through the host's player",
         {Single(wire::Command(hostPlayer, Human::CMD_DIE_CLICK_HANDLER, scoringDie))},
         {NotOwned("CmdDieClickHandler", hostPlayer)}},
        {"Roll with nothing selected",
         {Single(wire::Command(own, Human::CMD_ROLL_TAB_CLICK_HANDLER))},
         {},
         1},
        {"Pass with nothing selected",
         {Single(wire::Command(own, Human::CMD_PASS_TAB_CLICK_HANDLER))},
         {},
         1},
        {"a concession naming the host's side",
         {Single(wire::Command(own, Human::CMD_CONCEDE_HANDLER, PlayerType::Player))},
         {},
         1},
        {"a scoring tap with a byte too many",
         {Single(wire::Append(wire::Command(own, Human::CMD_DIE_CLICK_HANDLER, scoringDie), Bytes{0x00}))},
         {BadArguments("CmdDieClickHandler", own, "unexpected bytes after its arguments")}},
    };
    for (const Attempt& attempt : beforeSelecting) {
        ExpectRefused(attempt);
    }

    // The legal taps go through, so the refusals above were the rules and not a deaf host.
    for (Entity* die : scoring) {
        // A new capture for each die, so that the message of an earlier tap cannot satisfy the
        // wait for this one.
        LogCapture log;
        rogue.Send({wire::Command(own, Human::CMD_DIE_CLICK_HANDLER, NetIdOf(*die))});
        ASSERT_TRUE(PumpUntil([&] { return log.Contains(LogLevel::Info, "Clicking allowed"); }));
        EXPECT_TRUE(Side(PlayerType::Opponent)
                        .selected.at(static_cast<size_t>(Side(PlayerType::Opponent).IndexOfDie(die))));
        EXPECT_TRUE(die->GetComponent<DieStateController>()->isSelected.Get());
    }
    EXPECT_GT(Game().gameStateStruct.opponentPoints.selectedPoints, 0);
    // Dice are selected now, so Roll would be legal. The extra byte alone must stop it, and the
    // selection must survive the refusal.
    const std::vector<Attempt> afterSelecting = {
        {"Roll with a byte too many",
         {Single(wire::Append(wire::Command(own, Human::CMD_ROLL_TAB_CLICK_HANDLER), Bytes{0x00}))},
         {BadArguments("CmdRollTabClickHandler", own, "unexpected bytes after its arguments")}},
        {"Pass for the host's player",
         {Single(wire::Command(hostPlayer, Human::CMD_PASS_TAB_CLICK_HANDLER))},
         {NotOwned("CmdPassTabClickHandler", hostPlayer)}},
        {"a tap on the host's die",
         {Single(wire::Command(own, Human::CMD_DIE_CLICK_HANDLER, hostDie))},
         {ClickRefused(2)},
         1},
    };
    for (const Attempt& attempt : afterSelecting) {
        ExpectRefused(attempt);
    }

    // Its legal Pass banks the selection and hands the turn to the host, whose bot plays on.
    const int bankedBefore = Game().gameStateStruct.opponentPoints.bankedPoints;
    // Read before the Pass goes out, because passing moves these points. With 0 banked and 150
    // selected, 150 must be banked afterwards; the rogue passes on its first throw of the turn, so
    // no round points come on top.
    const int selectedPoints = Game().gameStateStruct.opponentPoints.selectedPoints;
    rogue.Send({wire::Command(own, Human::CMD_PASS_TAB_CLICK_HANDLER)});
    ASSERT_TRUE(PumpUntil([&] { return Game().gameStateStruct.currentPlayerTurn == PlayerType::Player; }));
    EXPECT_EQ(Game().gameStateStruct.opponentPoints.bankedPoints, bankedBefore + selectedPoints);
    // Remembered so that reaching the rogue's next choice also proves that new dice were thrown,
    // and not that the old throw was still standing.
    const int throws = Game().counters.throws;
    ASSERT_TRUE(ReachChoosing(PlayerType::Opponent));
    EXPECT_GT(Game().counters.throws, throws);
    EXPECT_TRUE(rogue.IsConnected());
    EXPECT_EQ(Server().Connections().size(), 2u);
}

// Ends the game by the rogue's own concession, then repeats the concession and tries to play on.
// The results must reach the rogue once and count as one win for the host, with no loss.
TEST_F(RogueClientTest, AfterItConcedesTheRogueCannotReopenOrReverseTheResult) {
    JoinAsOpponent();
    ASSERT_TRUE(ReachChoosing(PlayerType::Player));
    int hostWins = 0;
    int hostLosses = 0;
    // Counts the host's own win and loss signals. They are attached before the concession so that
    // a doubled or reversed result would be noticed.
    const ScopedListener won(Game().m_DidWinGame, [&](const GameOptions&) { ++hostWins; });
    const ScopedListener lostGame(Game().m_DidLoseGame, [&](const GameOptions&) { ++hostLosses; });
    const std::uint32_t own = Own();
    rogue.Send({wire::Command(own, Human::CMD_CONCEDE_HANDLER, PlayerType::Opponent)});
    // The wait ends when the results arrive at the rogue, by which time the host has closed the
    // game.
    ASSERT_TRUE(
        PumpUntil([&] { return rogue.ClientCallsReceived(GameHandler::RPC_SHOW_GAME_RESULTS) == 1; }));
    EXPECT_FALSE(Game().gameInProgress.Get());
    EXPECT_EQ(rogue.ClientCallsReceived(GameHandler::RPC_ROLL_FOR_REWARD), 0)
        << "a conceded game rolls no reward";

    // The second concession gets a warning but no count, while Roll, Pass and the tap are counted.
    // The table changes nothing, so the ended game can be compared as a running one is.
    const std::vector<Attempt> attempts = {
        {"a second concession",
         {Single(wire::Command(own, Human::CMD_CONCEDE_HANDLER, PlayerType::Opponent))},
         {Warning("Concession ignored: the game is not in progress")}},
        {"Roll after the end", {Single(wire::Command(own, Human::CMD_ROLL_TAB_CLICK_HANDLER))}, {}, 1},
        {"Pass after the end", {Single(wire::Command(own, Human::CMD_PASS_TAB_CLICK_HANDLER))}, {}, 1},
        {"a tap after the end",
         {Single(wire::Command(own, Human::CMD_DIE_CLICK_HANDLER, DieNetId(PlayerType::Opponent, 0)))},
         {ClickRefused(0)},
         1},
    };
    for (const Attempt& attempt : attempts) {
        ExpectRefused(attempt);
    }
    // Leaves time for a late second result message to arrive; without it the count of 1 below
    // could be taken too early.
    Pump(30);
    EXPECT_EQ(rogue.ClientCallsReceived(GameHandler::RPC_SHOW_GAME_RESULTS), 1);
    EXPECT_EQ(hostWins, 1);
    EXPECT_EQ(hostLosses, 0);
    EXPECT_TRUE(rogue.IsConnected());
}

// Feeds 400 packets to the host while its side is to choose, half of them raw random bytes and
// half damaged copies of real messages. What each one logs cannot be foretold, so the test checks
// the kind of the texts, the unchanged state and the game going on.
TEST_F(RogueClientTest, RandomAndMutatedBytesAreDroppedWithTheFrameworksErrorsOnly) {
    JoinAsOpponent();
    ASSERT_TRUE(ReachChoosing(PlayerType::Player));
    const std::string before = HostState();
    const std::uint32_t own = Own();
    const std::uint32_t hostPlayer = PlayerNetId(PlayerType::Player);
    // Only messages that stay refused whatever a flipped byte makes of them while the host is on turn:
    // no player data, concession or add-player, which a lucky flip could turn into a legal request.
    const std::vector<Bytes> seeds = {
        wire::Command(own, Human::CMD_DIE_CLICK_HANDLER, DieNetId(PlayerType::Opponent, 1)),
        wire::Command(own, Human::CMD_ROLL_TAB_CLICK_HANDLER),
        wire::Command(hostPlayer, Human::CMD_PASS_TAB_CLICK_HANDLER),
        wire::ClientCall(Game().NetId(), GameHandler::RPC_UPDATE_GAME_STATE, Game().gameStateStruct),
    };
    // A fixed seed, and values cut down with % in place of a library distribution, whose results
    // may differ between standard libraries. The choices below are thus the same in each run.
    std::mt19937 random(2026);
    std::vector<Bytes> packets;
    for (int i = 0; i < 400; ++i) {
        Bytes bytes;
        if (i % 2 == 0) {
            // From 1 to 96 bytes, sent without a frame, so the message lengths inside the packet
            // are random too.
            bytes.resize(1 + random() % 96);
            for (std::uint8_t& byte : bytes) {
                byte = static_cast<std::uint8_t>(random());
            }
        } else {
            Bytes message = seeds[random() % seeds.size()];
            // Overwrites one to three bytes behind the type. Index 0 holds the type, and the seeds
            // all have a header after it, so size() - 1 is never zero.
            for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips) {
                // The type stays: random packets above try the other types.
                message[1 + random() % (message.size() - 1)] = static_cast<std::uint8_t>(random());
            }
            // Keeps at least the type byte and at most the whole message. The frame is added after
            // the cut, so the length is right and the damage lies within the message.
            message.resize(1 + random() % message.size());
            bytes = Single(message);
        }
        packets.push_back(std::move(bytes));
    }
    const std::vector<std::string> logged = SendAndRead(packets);
    // Half the packet count is a lower bound, 200 of 400. One packet can log several refusals if
    // its bytes split into several messages, or none if it is still a plain Roll that the rules
    // refuse silently.
    EXPECT_GE(logged.size(), packets.size() / 2);
    // Allows the openings of the framework's refusals and the warning about a click. Any other
    // warning or error would mean that damaged bytes got further into the game than they should.
    for (const std::string& record : logged) {
        const bool frameworkRefusal =
            record.starts_with("error: Dropped ") || record.starts_with("error: Refused ") ||
            record.starts_with("error: RPC ") || record.starts_with("warning: Clicking NOT allowed for ");
        EXPECT_TRUE(frameworkRefusal) << record;
    }
    EXPECT_EQ(HostState(), before);
    EXPECT_TRUE(rogue.IsConnected());

    host->AddBot(PlayerType::Player);
    ASSERT_TRUE(ReachChoosing(PlayerType::Opponent));
    EXPECT_TRUE(RoguePlaysItsTurn());
}

// Quick time-outs: the one case here that ends in a lost link waits for them.
class RogueClientLinkTest : public RogueClientTest {
protected:
    // Both ends get the short limits, because ConnectRogue asks for these settings too. A link
    // that gets no answers is then given up within about a second and a half, not after ENet's
    // longer defaults.
    EnetSettings Settings() const override {
        EnetSettings settings = RogueClientTest::Settings();
        settings.timeoutMinimumMs = 500;
        settings.timeoutMaximumMs = 1500;
        return settings;
    }
};

// Sends one packet of 2 MiB, which the rogue's own limit of 8 MiB lets out and the host does not
// take. The host must lose that link alone, keep the score of the cut game, and be able to start
// another on the same device.
TEST_F(RogueClientLinkTest, APacketOverTheHostsLimitCostsTheRogueItsLinkAndTheHostGoesOn) {
    JoinAsOpponent();
    ASSERT_TRUE(ReachChoosing(PlayerType::Player));
    // A copy taken while the link still stands; a reference would follow the game and make the
    // comparisons below empty.
    const GameStateStruct state = Game().gameStateStruct;
    bool lost = false;
    const ScopedListener timeout(Manager().m_OnServerTimeout, [&] { lost = true; });
    LogCapture log;
    // ENet refuses every fragment without a word; the rogue's reliable channel stalls until a side
    // gives up on the other.
    rogue.SendPacket(Bytes(2u << 20, 0x01));
    // Time-outs run in real time while frames are counted, so this wait has a larger bound than
    // the usual one.
    ASSERT_TRUE(PumpUntil([&] { return lost; }, 20000));
    // The host's local connection is the one that remains.
    EXPECT_EQ(Server().Connections().size(), 1u);
    EXPECT_TRUE(Game().gameDisconnected);
    EXPECT_FALSE(Game().gameInProgress.Get());
    EXPECT_EQ(Game().gameStateStruct.playerPoints.bankedPoints, state.playerPoints.bankedPoints);
    EXPECT_EQ(Game().gameStateStruct.opponentPoints.bankedPoints, state.opponentPoints.bankedPoints);
    EXPECT_EQ(Game().gameStateStruct.currentPlayerTurn, state.currentPlayerTurn);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "m_DidDisconnect.Invoke()"));
    // The rogue finds out by its own ENet, perhaps later than the host, so this is waited for and
    // not read at once.
    EXPECT_TRUE(PumpUntil([&] { return rogue.WasDisconnected(); }));

    // The host's person leaves the disconnect screen and plays the computer on the same device.
    // The new game may live where the cut one did, so it is known by its start, not its address.
    bool quickGameStarted = false;
    // Attached before StartQuickGame, so the start cannot slip by. Reading againstAI from the
    // options tells the computer game from the LAN game that was cut off.
    const ScopedListener started(host->Content().gameCreator->m_GameDidStart,
                                 [&](const GameOptions& options) { quickGameStarted = options.againstAI; });
    Game().PlayerClosedGame();
    host->AddBot(PlayerType::Player);
    host->Content().gameCreator->StartQuickGame();
    ASSERT_TRUE(PumpUntil([&] {
        return quickGameStarted && GameHandler::singleton != nullptr && Game().gameInProgress.Get();
    }));
    // Read from the new game's handler, after its start was seen. A further throw then shows that
    // the game is really being played and not merely marked as running.
    const int throws = Game().counters.throws;
    // A bound only a broken build reaches: a loaded machine may stretch the restart's real-time waits.
    constexpr int FRAMES_TO_FIRST_THROW = 60000;
    EXPECT_TRUE(PumpUntil([&] { return Game().counters.throws > throws; }, FRAMES_TO_FIRST_THROW));
}

}  // namespace
}  // namespace sixdice::test
