/*
 * Plays games in the headless scene and checks the rules of a match: who starts, what a throw
 * scores, what a bust costs, and how a game is won, conceded or restarted. A typical case starts a
 * game, writes points straight into State(), scripts the coming throws through Rolls(side).script,
 * and then acts through Tap, RollTapped or PassTapped. Script and points have to be set before the
 * throw they are meant for. Some effects are visible as soon as a call returns and others only
 * after more frames, so the cases mix direct checks with Frames and WaitUntil.
 */
#include <gtest/gtest.h>

#include "MatchTestScene.h"
#include "app/scene/MatchBot.h"
#include "match/BoardGroupManager.h"
#include "net/NetworkGameManager.h"
#include "platform/core/BackgroundJob.h"
#include "platform/core/Log.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/Constants.h"
#include "progression/DiceCollection.h"
#include "progression/PlayerDataInterface.h"
#include "rules/ExpertTables.h"
#include "table/BustPlankPhysics.h"
#include "table/DieAppearance.h"
#include "table/DieStateController.h"
#include "table/TableData.h"

namespace sixdice::test {
namespace {

using Game = MatchTestScene;

// Returns the first event of the kind in recorded order, or null if there is none. The pointer
// leads into the sink's own list, so use it before further events are recorded.
const AnalyticsEvent* FindEvent(const RecordingAnalyticsSink& sink, AnalyticsEventKind kind) {
    for (const AnalyticsEvent& event : sink.events) {
        if (event.kind == kind) {
            return &event;
        }
    }
    return nullptr;
}

TEST_F(Game, BotAgainstTheComputerPlaysAWholeGameToTheEnd) {
    game->AddBot(PlayerType::Player);
    game->Content().gameCreator->StartQuickGame();
    const HeadlessGameResult result = game->RunUntilGameEnds(3600.0);
    ASSERT_TRUE(result.finished);
    ASSERT_TRUE(result.winner.has_value());
    EXPECT_GE(result.counters.turns, 2);
    // The same as at least one throw for each turn: with 2 turns, 2 throws pass and 1 fails.
    EXPECT_GT(result.counters.throws, result.counters.turns - 1);
    const GameStateStruct& state = result.finalState;
    // The result names the winner by side, so that side's points are picked before the banked
    // total is compared with the winning score.
    const PlayerPointsStruct& winner =
        *result.winner == PlayerType::Player ? state.playerPoints : state.opponentPoints;
    EXPECT_GE(winner.bankedPoints, 2000);
    const AnalyticsEvent* complete = FindEvent(analytics, AnalyticsEventKind::LevelComplete);
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->name, "Quick");
    // Asserted, not merely expected, because the next check dereferences the event.
    ASSERT_NE(FindEvent(analytics, AnalyticsEventKind::LevelStart), nullptr);
    EXPECT_EQ(FindEvent(analytics, AnalyticsEventKind::LevelStart)->parameters.at("winningScore"),
              AnalyticsValue(2000));
}

// Each side's dice are made from the collectible dice its player chose: their ids give the look, their
// template the physical die (here the table's die under a spawn id of its own).
TEST_F(Game, EachSideThrowsTheDiceItsPlayerChoseMadeFromTheirTemplate) {
    constexpr const char* CATALOGUE_DIE = "Catalogue Die";
    GameScene& content = game->Content();
    DieSceneLinks links;
    links.allDiceCollection = content.catalogue.get();
    links.phantomDiceContainer = content.table.phantomDiceContainer;
    links.phantomTemplate = &content.phantomTemplate;
    // The template is registered under its name before the catalogue is told to use that name, and
    // both happen before the game starts and spawns its dice.
    ASSERT_TRUE(content.networkManager->SpawnTemplates().Register(CATALOGUE_DIE,
                                                                  DieTemplate(content.tableData, links)));
    content.catalogue->AssignDieTemplate(CATALOGUE_DIE);
    // The person won two dice and chose them for the first and the fourth place.
    PlayerDataInterface& gateway = *content.playerData;
    for (const char* won : {"crimson", "midnight"}) {
        ASSERT_TRUE(gateway.AddDieToPlayer(content.catalogue->GetDieById(won)));
    }
    // The stored data is loaded, changed in two places and saved whole, so the other four places
    // keep the default die that the expected list names as plain.
    PlayerData chosen = gateway.Load(false);
    chosen.playDiceIds[0] = "crimson";
    chosen.playDiceIds[3] = "midnight";
    ASSERT_TRUE(gateway.Save(chosen));

    Start(Options(true));
    const std::string plain = content.catalogue->defaultDie->id;
    // Places 0 and 3 carry the won dice for the player. The opponent chose nothing, so all six of
    // its dice must have the default look, though they come from the same template.
    const std::map<PlayerType, std::vector<std::string>> expected = {
        {PlayerType::Player, {"crimson", plain, plain, "midnight", plain, plain}},
        {PlayerType::Opponent, std::vector<std::string>(6, plain)},
    };
    for (const auto& [side, ids] : expected) {
        SCOPED_TRACE(static_cast<int>(side));
        const std::vector<Entity*>& dice = Side(side).playerDiceSet.dice;
        ASSERT_EQ(dice.size(), ids.size());
        for (size_t i = 0; i < dice.size(); ++i) {
            EXPECT_EQ(dice[i]->GetComponent<DieAppearance>()->collectibleDieId.Get(), ids[i]);
            EXPECT_EQ(dice[i]->GetComponent<NetworkIdentity>()->TemplateId(), CATALOGUE_DIE);
        }
    }
}

TEST_F(Game, FirstThrowCarriesNothingAndPicksNothingUp) {
    GameOptions options = Options(true);
    game->Content().gameCreator->StartCustomGame(options);
    int pickups = 0;
    int thrownCount = 0;
    // The listeners below need the player's object to exist, yet must be on it before the game
    // begins, or the first throw could go unheard. Hence one wait for the ready player and another
    // for the game.
    WaitUntil([] {
        return GameHandler::singleton != nullptr && GameHandler::singleton->playerDicePlayer != nullptr &&
               GameHandler::singleton->playerDicePlayer->ready;
    });
    Side(PlayerType::Player).m_WillPickupDice.AddListener([&] { ++pickups; });
    Side(PlayerType::Player).m_DidRoll.AddListener([&](int count) { thrownCount = count; });
    WaitUntil([this] { return Handler().gameInProgress.Get(); });
    // Taken at the moment the game is seen to be in progress, so that the delay up to the first
    // throw can be counted in frames.
    const std::uint64_t startFrame = game->GetScene().Time().frameCount;
    WaitUntil([&] { return thrownCount > 0; });
    // The plank rests where it started and the dice wait off the table: the throw goes at once.
    EXPECT_LE(game->GetScene().Time().frameCount - startFrame, 3u);
    EXPECT_EQ(thrownCount, 6);
    EXPECT_EQ(pickups, 0);
    EXPECT_TRUE(Side(PlayerType::Player).diceRolling);
    for (int i = 0; i < 6; ++i) {
        // None of the six dice may still be in the top rail state once the throw has gone.
        EXPECT_NE(Side(PlayerType::Player).playerDiceSet.GetDiePhysicsHandler(i)->State(), DieState::TopRail);
    }
}

TEST_F(Game, KomiGoesToTheSideThatThrowsSecond) {
    struct Case {
        FirstTurn first;
        int komi;
        int playerBanked;
        int opponentBanked;
    };
    // With a komi of 1 and the player first, the opponent begins with 200 banked; with the
    // opponent first, the 200 go to the player. With a komi of 0 both sides begin at 0, whoever
    // starts.
    for (const Case& c : {Case{FirstTurn::Player, 1, 0, 200}, Case{FirstTurn::Opponent, 1, 200, 0},
                          Case{FirstTurn::Player, 0, 0, 0}}) {
        // Puts both inputs into one number, the first turn times ten plus the komi, so that a
        // failure shows which case it belongs to.
        SCOPED_TRACE(static_cast<int>(c.first) * 10 + c.komi);
        // Frees the previous game before the next is built, since the assignment further down
        // would otherwise construct the new one while the old still lived.
        game.reset();
        SceneOptions sceneOptions;
        sceneOptions.dataFolder = dataFolder;
        sceneOptions.analyticsSink = &analytics;
        game = std::make_unique<HeadlessGame>(11, sceneOptions);
        Start(Options(true, c.first, 10000, 0, c.komi));
        EXPECT_EQ(State().playerPoints.bankedPoints, c.playerBanked);
        EXPECT_EQ(State().opponentPoints.bankedPoints, c.opponentBanked);
    }
}

TEST_F(Game, RandomFirstTurnAtExactlyHalfGivesPlayer) {
    // The two draws sit on either side of the limit: 0.5 itself belongs to the player, and 0.49
    // just below it goes to the opponent.
    for (const auto& [draw, expected] :
         {std::pair{0.5, PlayerType::Player}, std::pair{0.49, PlayerType::Opponent}}) {
        game.reset();
        SceneOptions sceneOptions;
        sceneOptions.dataFolder = dataFolder;
        game = std::make_unique<HeadlessGame>(5, sceneOptions);
        game->Content().gameCreator->StartCustomGame(Options(true, FirstTurn::Random));
        WaitUntil([] { return GameHandler::singleton != nullptr; });
        // The draw is scripted after the handler exists but before the game is in progress, so it
        // is there when the first turn is decided.
        game->GetScene().GetRandom().Script(draw);
        WaitUntil([this] { return Handler().gameInProgress.Get(); });
        EXPECT_EQ(State().currentPlayerTurn, expected);
    }
}

TEST_F(Game, AgainstTheComputerTheSecondLocalPlayerHasNoHumanControls) {
    Start(Options(true));
    // The computer has a DicePlayer like a person, but its entity carries no HumanPlayerInterface,
    // so no human commands can be sent through it.
    DicePlayer& computer = Side(PlayerType::Opponent);
    EXPECT_TRUE(computer.aiPlayer);
    EXPECT_EQ(computer.GetEntity().GetComponent<HumanPlayerInterface>(), nullptr);
    EXPECT_NE(Side(PlayerType::Player).GetEntity().GetComponent<HumanPlayerInterface>(), nullptr);
    EXPECT_EQ(game->Content().boardGroup->winningScoreText->text, "To Win: 2,000");
}

// Far behind, the basic computer banks a thousand and the game is as good as lost; the expert throws on.
TEST_F(Game, TheComputerOfTheChosenDifficultyDecides) {
    for (const AIDifficulty difficulty : {AIDifficulty::Basic, AIDifficulty::Expert}) {
        rolls.clear();
        game.reset();
        SceneOptions sceneOptions;
        sceneOptions.dataFolder = dataFolder;
        game = std::make_unique<HeadlessGame>(7, sceneOptions);
        GameOptions options = Options(true, FirstTurn::Opponent);
        options.difficulty = difficulty;
        Start(options);
        // The player stands 50 short of the 2000 needed, so a basic computer that banks 1000
        // leaves an almost certain loss behind it.
        State().playerPoints = {1950, 0, 0};
        // Three ones are worth 1000 and leave three dice. The second throw, 2 2 3, scores nothing
        // and is there for the computer that throws on.
        Rolls(PlayerType::Opponent).script = {{1, 1, 1, 2, 3, 4}, {2, 2, 3}};
        WaitForThrow(PlayerType::Opponent);
        EXPECT_EQ(State().opponentPoints.selectedPoints, 1000) << AIDifficultyName(difficulty);
        // The selection drops to zero whichever way the computer decides, so this wait suits both.
        // What tells them apart is where the 1000 went: into the round points for the expert, into
        // the bank for the basic one.
        WaitUntil([this] { return State().opponentPoints.selectedPoints == 0; });
        if (difficulty == AIDifficulty::Expert) {
            EXPECT_EQ(State().opponentPoints.roundPoints, 1000);
            EXPECT_EQ(State().opponentPoints.bankedPoints, 0);
        } else {
            EXPECT_EQ(State().opponentPoints.bankedPoints, 1000);
        }
    }
}

TEST_F(Game, SplitScreenSecondPersonKeepsHumanControlsOnTheHost) {
    Start(Options(false));
    DicePlayer& second = Side(PlayerType::Opponent);
    EXPECT_FALSE(second.aiPlayer);
    ASSERT_NE(second.GetEntity().GetComponent<HumanPlayerInterface>(), nullptr);
    // In split screen both people sit at the host, so the second one counts as local too, and the
    // board is not turned round for them.
    EXPECT_TRUE(second.IsLocalPlayer());
    EXPECT_FALSE(game->Content().boardGroup->IsSwapped());
}

TEST_F(Game, HotDiceKeepsTheTurnPointsAndThrowsAllSixAgain) {
    Start(Options(false));
    // The straight from 1 to 6 scores 1500 with all six dice, so none is left over and the next
    // throw must use all six. That throw, 2 3 4 6 2 3, has no one, no five and no three of a kind,
    // so it is a bust.
    Rolls(PlayerType::Player).script = {{1, 2, 3, 4, 5, 6}, {2, 3, 4, 6, 2, 3}};
    WaitForThrow(PlayerType::Player);
    Tap(PlayerType::Player, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(State().playerPoints.selectedPoints, 1500);
    int thrownCount = 0;
    // Added after the first throw has landed, so the count it keeps is that of the second throw.
    Side(PlayerType::Player).m_DidRoll.AddListener([&](int count) { thrownCount = count; });
    Human(PlayerType::Player).RollTapped();
    // Rolling moves the 1500 from the selection into the round points at once, before the new dice
    // have landed.
    EXPECT_EQ(State().playerPoints.roundPoints, 1500);
    EXPECT_EQ(Handler().counters.hotDice, 1);
    WaitForThrow(PlayerType::Player);
    EXPECT_EQ(thrownCount, 6);
    // Six dice can be thrown again only if the locks from the straight were taken off.
    for (bool locked : Side(PlayerType::Player).locked) {
        EXPECT_FALSE(locked);
    }
    // The following throw scores nothing: the 1500 are lost and the turn passes.
    Frames(2);
    EXPECT_EQ(State().playerPoints.roundPoints, 0);
    EXPECT_EQ(State().playerPoints.bankedPoints, 0);
    EXPECT_EQ(State().currentPlayerTurn, PlayerType::Opponent);
    EXPECT_EQ(Handler().counters.busts, 1);
}

TEST_F(Game, OpponentBustThrowsItsOwnPlankAndClearsOnlyItsTurn) {
    Start(Options(false, FirstTurn::Opponent));
    State().playerPoints = {300, 0, 0};
    // The opponent has 400 banked and 250 in the turn. After the bust the 250 must be gone while
    // the 400, and the player's 300, stay.
    State().opponentPoints = {400, 250, 0};
    Rolls(PlayerType::Opponent).script = {{2, 2, 3, 4, 6, 6}};
    RigidBody* opponentPlank = Side(PlayerType::Opponent).BustPlank()->rb;
    RigidBody* playerPlank = Side(PlayerType::Player).BustPlank()->rb;
    // Remembers how many throws were reported so far, so that the wait at the end ends on a new
    // report and not on an old one.
    const int playerReports = Rolls(PlayerType::Player).reports;
    WaitForThrow(PlayerType::Opponent);
    // A plank at rest is kinematic and physics does not move it. The opponent's has been let go to
    // be flung, while the player's must stay put.
    EXPECT_FALSE(opponentPlank->IsKinematic());
    EXPECT_TRUE(playerPlank->IsKinematic());
    EXPECT_EQ(State().opponentPoints.bankedPoints, 400);
    EXPECT_EQ(State().opponentPoints.roundPoints, 0);
    EXPECT_EQ(State().opponentPoints.selectedPoints, 0);
    EXPECT_EQ(State().playerPoints.bankedPoints, 300);
    EXPECT_EQ(State().currentPlayerTurn, PlayerType::Player);
    // The turn passes and the player's dice are already rolling, without anyone tapping.
    EXPECT_TRUE(Side(PlayerType::Player).diceRolling);
    WaitUntil([&] { return Rolls(PlayerType::Player).reports > playerReports; });
}

TEST_F(Game, ABustedPlankLeavesTheFeltBeforeTheOtherSidesThrowLands) {
    Start(Options(false, FirstTurn::Opponent));
    Rolls(PlayerType::Opponent).script = {{2, 2, 3, 4, 6, 6}};
    BustPlankPhysics& plank = *Side(PlayerType::Opponent).BustPlank();
    Entity& plankEntity = plank.GetEntity();
    const int playerReports = Rolls(PlayerType::Player).reports;
    WaitForThrow(PlayerType::Opponent);
    ASSERT_EQ(State().currentPlayerTurn, PlayerType::Player);
    // The clock is read as soon as the bust is known, since the time the plank stays in view is
    // measured from here.
    const double bustAt = game->GetScene().Time().realTime;
    // Flung, and in view a moment...
    Frames(30);
    EXPECT_GT(glm::distance(plankEntity.Position(), plank.iPosition), 1.0f);
    // ...then back at its rest before the player's dice are thrown, and resting there.
    WaitUntil([&] { return Rolls(PlayerType::Player).reports > playerReports; });
    // The other side's throw may land no sooner than the time the plank is shown, or the dice
    // could meet it on the felt.
    EXPECT_GE(game->GetScene().Time().realTime - bustAt, DicePlayer::BUST_PLANK_SHOWN_SECONDS);
    EXPECT_LT(glm::distance(plankEntity.Position(), plank.iPosition), 1e-3f);
    EXPECT_TRUE(plank.rb->IsKinematic());
}

TEST_F(Game, PointsInTheTurnWinNothingUntilBanked) {
    Start(Options(false));
    bool won = false;
    Handler().m_DidWinGame.AddListener([&](const GameOptions&) { won = true; });
    // With 1950 banked, the single one tapped below is worth 100 and brings the total to 2050,
    // past the 2000 needed. That total still includes unbanked points, so the game must go on.
    State().playerPoints.bankedPoints = 1950;
    Rolls(PlayerType::Player).script = {{1, 2, 3, 4, 6, 2}};
    WaitForThrow(PlayerType::Player);
    Tap(PlayerType::Player, {0});
    EXPECT_EQ(State().playerPoints.Total(), 2050);
    Frames(30);
    EXPECT_TRUE(Handler().gameInProgress.Get());
    LogCapture log;
    Human(PlayerType::Player).PassTapped();
    EXPECT_EQ(State().playerPoints.bankedPoints, 2050);
    // Passing banks the points at once, but the game is still in progress when the call returns.
    // The end comes in a later frame, hence the wait.
    EXPECT_TRUE(Handler().gameInProgress.Get());
    WaitUntil([this] { return !Handler().gameInProgress.Get(); });
    Frames(2);
    EXPECT_TRUE(won);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "RpcRollForReward"));
    EXPECT_NE(FindEvent(analytics, AnalyticsEventKind::LevelComplete), nullptr);
    // After the end, roll and pass do nothing.
    const GameStateStruct before = State();
    Handler().PlayerRoll();
    Handler().PlayerPass();
    EXPECT_FALSE(Side(PlayerType::Player).diceRolling);
    EXPECT_EQ(State().playerPoints.bankedPoints, before.playerPoints.bankedPoints);
}

TEST_F(Game, ABustWithTheWinInTheTurnKeepsTheBankedPoints) {
    Start(Options(false));
    State().playerPoints.bankedPoints = 1950;
    // The one from the first throw is set aside for 100, which leaves five dice, so the second
    // throw has five values. 2 3 4 6 6 scores nothing.
    Rolls(PlayerType::Player).script = {{1, 2, 3, 4, 6, 2}, {2, 3, 4, 6, 6}};
    WaitForThrow(PlayerType::Player);
    Tap(PlayerType::Player, {0});
    Human(PlayerType::Player).RollTapped();
    EXPECT_EQ(State().playerPoints.roundPoints, 100);
    WaitForThrow(PlayerType::Player);
    // The turn held 1950 + 100 = 2050, enough to win had it been banked. The bust takes the 100
    // and leaves the 1950.
    EXPECT_EQ(State().playerPoints.bankedPoints, 1950);
    EXPECT_EQ(State().playerPoints.roundPoints, 0);
    EXPECT_TRUE(Handler().gameInProgress.Get());
    EXPECT_EQ(State().currentPlayerTurn, PlayerType::Opponent);
}

TEST_F(Game, ConcessionEndsWithoutARewardRoll) {
    Start(Options(true));
    bool lost = false;
    Handler().m_DidLoseGame.AddListener([&](const GameOptions&) { lost = true; });
    LogCapture log;
    Human(PlayerType::Player).ConcedeClicked();
    // The concession takes effect within the call, as no frame has run in between. The listener's
    // result is looked at two frames later.
    EXPECT_FALSE(Handler().gameInProgress.Get());
    Frames(2);
    EXPECT_TRUE(lost);
    EXPECT_FALSE(log.Contains(LogLevel::Info, "RpcRollForReward"));
    const AnalyticsEvent* quit = FindEvent(analytics, AnalyticsEventKind::LevelQuit);
    ASSERT_NE(quit, nullptr);
    // The player gives up right after the start, which still falls within the grace period. A
    // conceded game is recorded as a quit and must not appear as complete as well.
    EXPECT_EQ(quit->parameters.at("withinGracePeriod"), AnalyticsValue(true));
    EXPECT_EQ(FindEvent(analytics, AnalyticsEventKind::LevelComplete), nullptr);
    // The loss counts in the statistics of games against the computer, a frame later.
    Frames(2);
    EXPECT_EQ(game->Content().prefs->GetInt(Constants::PLAYER_PREFS::CUSTOM_GAMES_PLAYED, 0), 1);
    EXPECT_EQ(game->Content().prefs->GetInt(Constants::PLAYER_PREFS::CUSTOM_GAMES_WON, 0), 0);
}

TEST_F(Game, ConcessionNamingTheOtherSideIsIgnored) {
    Start(Options(false));
    // The player's own controls send a concession in the opponent's name. The command is counted
    // as refused and the game carries on.
    Human(PlayerType::Player).SendConcede(PlayerType::Opponent);
    EXPECT_TRUE(Handler().gameInProgress.Get());
    EXPECT_EQ(Handler().counters.refusedCommands, 1);
}

TEST_F(Game, RestartOnlyForAGameOnThisDevice) {
    // A game against a person at another device: that person is not asked, so nothing happens. (This
    // host plays both sides; only the state says the game is a network one.)
    Start(Options(false));
    State().gameOptions.gameType = GameType::Multiplayer;
    Handler().PlayerRestartedGame();
    Frames(2);
    EXPECT_TRUE(Handler().gameInProgress.Get());
    // No quit is recorded either, so the restart was turned down before it touched the running
    // game.
    EXPECT_EQ(FindEvent(analytics, AnalyticsEventKind::LevelQuit), nullptr);
}

TEST_F(Game, RestartOfASplitScreenGameStartsAnotherOne) {
    Start(Options(false));
    // Kept for comparison only: the wait below needs a handler other than this one, with its game
    // in progress.
    GameHandler* first = &Handler();
    Frames(90);  // past the start lock-out
    Handler().PlayerRestartedGame();
    WaitUntil([first] {
        const GameHandler* handler = GameHandler::singleton;
        return handler != nullptr && handler != first && handler->gameInProgress.Get();
    });
    EXPECT_EQ(State().gameOptions.gameType, GameType::SplitScreen);
    EXPECT_FALSE(State().gameOptions.againstAI);
}

TEST_F(Game, RestartAgainstTheComputerQuitsAndStartsTheSameGameAgain) {
    // Score, points to start, difficulty and first turn are all passed explicitly, so that the
    // checks at the end can show the restart carried them over.
    GameOptions options = Options(true, FirstTurn::Opponent, 3000, 350, 0);
    options.difficulty = AIDifficulty::Expert;
    Start(options);
    Frames(90);  // past the start lock-out
    // The new game may live where the first one did, so it is known by its start, not its address.
    int starts = 0;
    // Added after the first game has started, so the restart's own start is the one counted and
    // the wait can ask for exactly 1.
    const ScopedListener started(game->Content().gameCreator->m_GameDidStart,
                                 [&starts](const GameOptions&) { ++starts; });
    Handler().PlayerRestartedGame();
    // The quit is recorded within the restart call, before the new game exists.
    EXPECT_NE(FindEvent(analytics, AnalyticsEventKind::LevelQuit), nullptr);
    WaitUntil([&starts] {
        const GameHandler* handler = GameHandler::singleton;
        return starts == 1 && handler != nullptr && handler->gameInProgress.Get();
    });
    EXPECT_EQ(State().gameOptions.winningScore, 3000);
    EXPECT_EQ(State().gameOptions.pointsToStart, 350);
    EXPECT_EQ(State().gameOptions.difficulty, AIDifficulty::Expert);
    EXPECT_EQ(State().currentPlayerTurn, PlayerType::Opponent);
}

// A rule set without a shipped table is solved while the frames go on (here in the browser's slices);
// the first throw waits for it.
TEST_F(Game, TheFirstThrowWaitsForTheExpertsTableWhileFramesGoOn) {
    // Loaded tables are shared by the whole process. One left by an earlier test would already be
    // there, and there would be nothing to wait for.
    ExpertTables::ForgetLoaded();
    ExpertTables::SetSolveMode(BackgroundJob::Mode::Slices);
    GameOptions options = Options(true, FirstTurn::Opponent, 1450, 300, 0);
    options.difficulty = AIDifficulty::Expert;
    LogCapture log;
    game->Content().gameCreator->StartCustomGame(options);
    // The same winning score and points to start as in the options above, since the table is
    // looked up by these two numbers.
    const ExpertRules rules{1450, 300};
    int framesWhileSolving = 0;
    bool threwEarly = false;
    WaitUntil([&] {
        const GameHandler* handler = GameHandler::singleton;
        const bool started = handler != nullptr && handler->gameInProgress.Get();
        // Peeking must not solve: the game's own frames do that.
        const bool solved = ExpertTables::Loaded(rules);
        // Latches: a single frame with the game in progress and no table is enough to fail the
        // test, even if the table turns up later.
        threwEarly = threwEarly || (started && !solved);
        framesWhileSolving += solved ? 0 : 1;
        return started && handler->counters.throws > 0;
    });
    EXPECT_FALSE(threwEarly);
    // More than one unsolved look shows that the solving was spread over frames and did not block
    // a single one.
    EXPECT_GT(framesWhileSolving, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Waiting for the computer's table before the first throw"));
    // Mode and tables are static and outlive this test, so both are put back for the tests that
    // follow.
    ExpertTables::SetSolveMode(BackgroundJob::DefaultMode());
    ExpertTables::ForgetLoaded();
}

}  // namespace
}  // namespace sixdice::test
