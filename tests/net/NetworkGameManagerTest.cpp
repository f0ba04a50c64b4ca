/*
 * Checks how a session becomes a dice game: when a game starts, which options it takes, whose
 * commands count and how a lost link ends it. The tests with a second side call HostSession, then
 * Join, then pump frames with RunUntil until the shared GameHandler::singleton exists, and often
 * until its gameInProgress is true as well, before they read state. MultiplayerOptions takes the
 * same path over a table of option cases. The tests after it build a bare Scene and call Tick
 * themselves, or just read presets.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../match/RemotePeer.h"
#include "net/NetworkGameManager.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/services/HttpClient.h"
#include "progression/GameRewardsManager.h"
#include "support/FakeRelayMatchService.h"
#include "support/ScriptedHttpClient.h"

namespace sixdice::test {
namespace {

using Session = RemoteGameScene;

// Reads the scene instead of GameHandler::singleton, because the singleton can name one game at
// most and would hide a second. Entities already marked destroyed are skipped, so a game on its
// way out is not counted.
int GameCount(Scene& scene) {
    int count = 0;
    for (const auto& entity : scene.Entities()) {
        if (!entity->IsDestroyed() && entity->GetComponent<GameHandler>() != nullptr) {
            ++count;
        }
    }
    return count;
}

TEST_F(Session, ASecondConnectionStartsTheMultiplayerGameWithTheJoinerAsOpponent) {
    LogCapture log;
    HostSession();
    RemotePeer& client = Join();
    // The null check must come first: there is no singleton until a game has been created. Waiting
    // for gameInProgress as well lets the lines below dereference both players.
    ASSERT_TRUE(RunUntil(
        [] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress.Get(); }));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "All Connections Ready: True"));
    GameHandler& handler = *GameHandler::singleton;
    const GameOptions& options = handler.gameStateStruct.gameOptions;
    EXPECT_EQ(options.gameType, GameType::Multiplayer);
    EXPECT_EQ(options.winningScore, 2000);
    EXPECT_FALSE(options.againstAI);
    // The expected rates are read from the host's content, not written as literals, so the test
    // holds when the content's numbers change.
    const RewardRateModifiers online = host->Content().rewards->onlineRateModifiers;
    EXPECT_EQ(options.rewardRateModifiers.global, online.global);
    EXPECT_EQ(options.rewardRateModifiers.rarity, online.rarity);
    DicePlayer& joiner = *handler.opponentDicePlayer;
    // An assertion that stops the test, since the next line dereferences this connection.
    ASSERT_NE(joiner.Identity()->ConnectionToClient(), nullptr);
    EXPECT_NE(joiner.Identity()->ConnectionToClient()->ConnectionId(), 0);
    EXPECT_EQ(handler.playerDicePlayer->playerType.Get(), PlayerType::Player);
    // The joiner's own data came back over the wire.
    EXPECT_EQ(joiner.playerData.Get().playDiceIds.size(), 6u);
    ASSERT_NE(client.Human(PlayerType::Opponent), nullptr);
    EXPECT_TRUE(client.Human(PlayerType::Opponent)->IsLocalPlayer());
}

TEST_F(Session, AThirdConnectionDoesNotStartAnotherGame) {
    HostSession(4);
    Join();
    ASSERT_TRUE(RunUntil([] { return GameHandler::singleton != nullptr; }));
    // The 120 frames let the first game run before the third connection arrives, and the 180 after
    // it give a second game time to appear. Without that wait, a count of 1 would show little.
    Frames(120);
    Join();
    Frames(180);
    // The host's own connection counts too: 1 + 2 joiners = 3.
    EXPECT_EQ(HostManager().Server()->Connections().size(), 3u);
    EXPECT_EQ(GameCount(host->GetScene()), 1);
}

TEST_F(Session, ReachingTwoConnectionsUnlistsTheRelayMatch) {
    FakeRelayMatchService relay;
    auto& manager = *host->Content().networkManager;
    // Match maker and match ids are set before hosting, so they are in place when the second
    // connection triggers the request that carries them.
    manager.matchMaker = &relay;
    manager.matchInfo.networkId = 77;
    manager.matchInfo.domain = 3;
    HostSession();
    // The host alone is one connection, and that must not unlist the match yet.
    EXPECT_TRUE(relay.requests.empty());
    Join();
    ASSERT_TRUE(RunUntil([&] { return !relay.requests.empty(); }));
    ASSERT_EQ(relay.requests.size(), 1u);
    EXPECT_EQ(relay.requests[0].networkId, 77u);
    EXPECT_FALSE(relay.requests[0].listed);
    EXPECT_EQ(relay.requests[0].domain, 3);
    // The test plays the service's reply by hand, once as a success and once as a failure. The
    // capture starts after the request, so both log lines come from these two calls.
    LogCapture log;
    relay.callback(true, "match 77");
    relay.callback(false, "no such match");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Unlisted match: match 77"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Failed to unlist match: no such match"));
}

TEST_F(Session, ACommandForTheOtherSidesEntityIsDroppedWithAnError) {
    HostSession();
    RemotePeer& client = Join();
    ASSERT_TRUE(RunUntil(
        [] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress.Get(); }));
    GameHandler& handler = *GameHandler::singleton;
    LogCapture log;
    // The joiner sends as if it were the host's player: concede and pass on the host's behalf.
    client.Human(PlayerType::Player)->SendConcede(PlayerType::Player);
    client.Human(PlayerType::Player)->PassTapped();
    Frames(3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Refused command CmdConcedeHandler"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Refused command CmdPassTabClickHandler"));
    // The forged concession named the host's side. A game still in progress shows that it was
    // dropped and not just logged.
    EXPECT_TRUE(handler.gameInProgress.Get());
    // Its own side's concession goes through the same path and is accepted.
    client.Human(PlayerType::Opponent)->ConcedeClicked();
    ASSERT_TRUE(RunUntil([&] { return !handler.gameInProgress.Get(); }));
}

TEST_F(Session, ALostConnectionDuringPlayRefundsAndReportsNothing) {
    HostSession();
    Join();
    ASSERT_TRUE(RunUntil(
        [] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress.Get(); }));
    GameHandler& handler = *GameHandler::singleton;
    // Starts at -1 so that a refund signal carrying 0 can be told from a signal that never came.
    int refunded = -1;
    bool disconnected = false;
    Creator().m_TokenGameDisconnected.AddListener([&](int cost) { refunded = cost; });
    handler.m_DidDisconnect.AddListener([&] { disconnected = true; });
    // Just the joiner's end is stopped; the host has to notice the loss by itself and raise
    // m_DidDisconnect.
    clients.front()->manager->StopClient();
    ASSERT_TRUE(RunUntil([&] { return disconnected; }));
    EXPECT_EQ(refunded, 0);
    EXPECT_FALSE(handler.gameInProgress.Get());
    // Called by hand after the disconnect to show that even an explicit report adds no end event.
    // The loop also accepts an empty event list.
    handler.ReportGameEnd();
    for (const AnalyticsEvent& event : analytics.events) {
        EXPECT_EQ(event.kind, AnalyticsEventKind::LevelStart);
    }
}

TEST_F(Session, SinglePlayerNeverReachesTwoConnectionsAndTheComputerIsOpponent) {
    LogCapture log;
    Creator().StartQuickGame();
    ASSERT_TRUE(RunUntil(
        [] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress.Get(); }));
    EXPECT_EQ(HostManager().Server()->Connections().size(), 1u);
    EXPECT_FALSE(log.Contains(LogLevel::Info, "All Connections Ready: True"));
    const NetworkIdentity& computer = *GameHandler::singleton->opponentDicePlayer->Identity();
    // The computer shares the host's local connection, so the controller id 1 is what sets it
    // apart as a separate player there.
    EXPECT_EQ(computer.PlayerControllerId(), 1);
    EXPECT_EQ(computer.ConnectionToClient(), HostManager().Server()->LocalConnection());
    EXPECT_EQ(GameHandler::singleton->opponentDicePlayer->playerType.Get(), PlayerType::Opponent);
}

TEST_F(Session, WithTheFirstPortTakenTheSinglePlayerHostComesUpOnTheNext) {
    // Takes port 7777 on the fixture's network before the host starts. The host's first try then
    // fails and it moves on by one, to 7778.
    MemoryTransport squatter(network);
    ASSERT_TRUE(squatter.Listen("localhost", 7777, 1));
    Creator().StartQuickGame();
    ASSERT_TRUE(RunUntil([this] { return HostManager().Server() != nullptr; }));
    EXPECT_EQ(HostManager().networkPort, 7778);
}

TEST_F(Session, AStartWithinTheLockOutStartsNothing) {
    Creator().StartQuickGame();
    // Called in the same frame as the quick start, before a game exists, so the lock-out itself
    // has to stop it and not a running game.
    Creator().StartSplitScreenGame();
    ASSERT_TRUE(RunUntil([] { return GameHandler::singleton != nullptr; }));
    Frames(30);
    EXPECT_EQ(GameCount(host->GetScene()), 1);
    // More than 30 frames later a start is still ignored. The game type stays Quick, which shows
    // that the first game was neither joined by another nor replaced.
    Creator().StartMultiplayerGame();
    Frames(2);
    EXPECT_EQ(GameCount(host->GetScene()), 1);
    EXPECT_EQ(GameHandler::singleton->gameStateStruct.gameOptions.gameType, GameType::Quick);
}

TEST_F(Session, NamesLoseCloneAndShowAuthorityOnlyWhereItIs) {
    HostSession();
    RemotePeer& client = Join();
    ASSERT_TRUE(RunUntil([&] {
        return client.Human(PlayerType::Opponent) != nullptr && client.Human(PlayerType::Player) != nullptr;
    }));
    Frames(2);
    // On the host both sides' players carry the authority mark. On the client none does, not even
    // the joiner's own player, because authority here lies with the host.
    for (Entity* entity : host->GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        EXPECT_EQ(entity->name.find("(Clone)"), std::string::npos);
        EXPECT_NE(entity->name.find(" (with authority)"), std::string::npos) << entity->name;
    }
    for (Entity* entity : client.scene.FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        EXPECT_EQ(entity->name.find(" (with authority)"), std::string::npos) << entity->name;
    }
}

// Inputs and expected rates for one run. Happy-hour rates are expected only when happyHourEnabled
// and isHappyHour are both true; the cases "defaults" and "happyHourOff" each leave one of them
// false and expect the online rates.
struct MultiplayerOptionsCase {
    const char* name;
    bool assigned;
    bool happyHourEnabled;
    bool isHappyHour;
    bool expectHappyHourRates;
};

class MultiplayerOptions : public RemoteGameScene,
                           public ::testing::WithParamInterface<MultiplayerOptionsCase> {};

TEST_P(MultiplayerOptions, KeepTheAssignedRulesButAlwaysTakeTheRewardsManagersRates) {
    const MultiplayerOptionsCase& c = GetParam();
    GameRewardsManager& rewards = *host->Content().rewards;
    // The three sources hold different numbers, 5/6 online, 9/10 in happy hour and 1/1 in the
    // assigned options, so the result tells which one was used.
    rewards.onlineRateModifiers = {5, 6};
    rewards.happyHourRateModifiers = {9, 10};
    Creator().happyHourEnabled = c.happyHourEnabled;
    Creator().isHappyHour = c.isHappyHour;
    if (c.assigned) {
        GameOptions custom = GameOptions::CustomGame(5000, FirstTurn::Opponent, 300, 1);
        custom.againstAI = false;
        custom.rewardRateModifiers = {1, 1};
        Creator().AssignNextMultiplayerGame(custom);
    }
    HostSession();
    Join();
    ASSERT_TRUE(RunUntil(
        [] { return GameHandler::singleton != nullptr && GameHandler::singleton->gameInProgress.Get(); }));
    const GameOptions& options = GameHandler::singleton->gameStateStruct.gameOptions;
    // Assigned options serve a single game: starting it must clear the flag, or the next
    // multiplayer game would take them again.
    EXPECT_FALSE(Creator().hasNextMultiplayerGameOptions);
    EXPECT_EQ(options.winningScore, c.assigned ? 5000 : 2000);
    EXPECT_EQ(options.pointsToStart, c.assigned ? 300 : 0);
    EXPECT_EQ(options.komi, c.assigned ? 1 : 0);
    EXPECT_EQ(options.firstTurn, c.assigned ? FirstTurn::Opponent : FirstTurn::Random);
    EXPECT_EQ(options.rewardRateModifiers.global, c.expectHappyHourRates ? 9 : 5);
    EXPECT_EQ(options.rewardRateModifiers.rarity, c.expectHappyHourRates ? 10 : 6);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MultiplayerOptions,
                         ::testing::Values(MultiplayerOptionsCase{"defaults", false, true, false, false},
                                           MultiplayerOptionsCase{"assigned", true, false, false, false},
                                           MultiplayerOptionsCase{"happyHour", true, true, true, true},
                                           MultiplayerOptionsCase{"happyHourOff", false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameCreatorHappyHour, TheDayOfTheTimeServiceDecides) {
    ManualClock clock;
    Scene scene(clock);
    auto& creator = scene.CreateEntity("Creator").AddComponent<GameCreator>();
    int enabled = 0;
    int disabled = 0;
    creator.m_HappyHourEnabled.AddListener([&] { ++enabled; });
    creator.m_HappyHourDisabled.AddListener([&] { ++disabled; });
    EXPECT_TRUE(
        creator.HandleSundialReply(R"({"currentDateTime":"x","utcOffset":"0","dayOfTheWeek":"Wednesday"})"));
    EXPECT_TRUE(creator.isHappyHour);
    EXPECT_EQ(creator.today, DayOfWeek::Wednesday);
    EXPECT_TRUE(creator.HandleSundialReply(R"({"dayOfTheWeek":"Monday"})"));
    EXPECT_FALSE(creator.isHappyHour);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(disabled, 1);
    LogCapture log;
    // Text that is no JSON, a lower-case day, a number for the day and a top-level array are all
    // turned down. Afterwards the two signals from the valid replies are still the only ones, and
    // today is still Monday.
    for (const char* bad : {"not json", R"({"dayOfTheWeek":"wednesday"})", R"({"dayOfTheWeek":3})", "[]"}) {
        EXPECT_FALSE(creator.HandleSundialReply(bad)) << bad;
    }
    EXPECT_EQ(enabled + disabled, 2);
    EXPECT_EQ(creator.today, DayOfWeek::Monday);
}

TEST(GameCreatorHappyHour, FetchesTheDayFromTheTimeServiceAtLaunch) {
    // The function answer plays the time service's side. A failed request switches a running happy
    // hour off with one signal, while a reply that cannot be read leaves the state as it was.
    struct Case {
        const char* name;
        std::function<void(HttpRequest&)> answer;
        bool happyHourBefore;
        bool happyHourAfter;
        int disabledSignals;
    };
    const Case cases[] = {
        {"wednesday", [](HttpRequest& r) { r.Complete(200, R"({"dayOfTheWeek":"Wednesday"})"); }, false, true,
         0},
        {"networkError", [](HttpRequest& r) { r.Fail("Connection refused"); }, true, false, 1},
        {"garbageKeepsTheState", [](HttpRequest& r) { r.Complete(500, "<html>"); }, true, true, 0},
    };
    for (const Case& c : cases) {
        ScriptedHttpClient http;
        // The current client is one pointer shared by the process. It is set before the first
        // Tick, which sends the request, and reset at the end because http lives only for this
        // pass of the loop.
        HttpClient::SetCurrent(&http);
        ManualClock clock(1.0 / 60.0);
        Scene scene(clock);
        auto& creator = scene.CreateEntity("Creator").AddComponent<GameCreator>();
        creator.timeServiceAddress = "http://time.test";
        creator.isHappyHour = c.happyHourBefore;
        int disabled = 0;
        creator.m_HappyHourDisabled.AddListener([&] { ++disabled; });
        LogCapture log;
        scene.Tick();
        ASSERT_EQ(http.requests.size(), 1u) << c.name;
        EXPECT_EQ(http.requests[0]->Url(), "http://time.test/api/json/utc/now");
        c.answer(*http.requests[0]);
        // The creator takes up the answer while the scene ticks, so a few frames must pass before
        // its state is read.
        for (int i = 0; i < 3; ++i) {
            scene.Tick();
        }
        EXPECT_EQ(creator.isHappyHour, c.happyHourAfter) << c.name;
        EXPECT_EQ(disabled, c.disabledSignals) << c.name;
        if (c.disabledSignals > 0) {
            EXPECT_TRUE(log.Contains(LogLevel::Error, "Connection refused")) << c.name;
        }
        HttpClient::SetCurrent(nullptr);
    }
}

TEST(GameCreatorHappyHour, NoTimeServiceNoRequest) {
    ScriptedHttpClient http;
    HttpClient::SetCurrent(&http);
    ManualClock clock(1.0 / 60.0);
    Scene scene(clock);
    // No address is set on this creator, unlike in the test above, and without one the first Tick
    // must send nothing.
    scene.CreateEntity("Creator").AddComponent<GameCreator>();
    scene.Tick();
    EXPECT_TRUE(http.requests.empty());
    HttpClient::SetCurrent(nullptr);
}

TEST(NetworkConfigPresets, AddressesPortsAndSizes) {
    EXPECT_EQ(NetworkConfig::SinglePlayer().port, 7777);
    EXPECT_EQ(NetworkConfig::SinglePlayer().matchSize, 1u);
    EXPECT_EQ(NetworkConfig::Wifi().port, 7778);
    EXPECT_EQ(NetworkConfig::Wifi().matchSize, 2u);
    EXPECT_EQ(NetworkConfig::Wifi().address, "localhost");
    EXPECT_TRUE(NetworkConfig::Internet().address.empty());
    EXPECT_EQ(NetworkConfig::Internet().matchSize, 2u);
    EXPECT_EQ(NetworkConfig::Empty().port, 0);
}

}  // namespace
}  // namespace sixdice::test

namespace sixdice::test {
namespace {

TEST(NetworkRenamerNames, EveryCloneMarkIsRemoved) {
    ManualClock clock;
    Scene scene(clock);
    // The mark stands in the middle and at the end. Taking out just the last one would leave
    // "Die(Clone) 3"; taking out both leaves "Die 3".
    Entity& entity = scene.CreateEntity("Die(Clone) 3(Clone)");
    entity.AddComponent<NetworkRenamer>();
    scene.Tick();
    // Not networked here: nobody has authority over it, so nothing is appended.
    EXPECT_EQ(entity.name, "Die 3");
}

}  // namespace
}  // namespace sixdice::test
