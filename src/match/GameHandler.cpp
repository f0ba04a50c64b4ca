/*
 * Runs the turns of one game on the host and shows the outcome on each client. A roll or pass
 * raises its signal, moves points within gameStateStruct, sends that state out and then tells the
 * dice player on turn to act. PlayerDidPass hands the turn over or ends the game through
 * HandleGameEnd, which sends the result, and ReportGameEnd, which files the analytics event at
 * most once. The synced gameInProgress gates rolls, passes, concessions and the game clock, so the
 * order in which it is cleared matters on each way out.
 */
#include "match/GameHandler.h"

#include "match/BoardGroupManager.h"
#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "match/GameSetup.h"
#include "match/PlayerAgentHandler.h"
#include "net/WireTypes.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetworkManager.h"
#include "platform/services/AnalyticsService.h"
#include "progression/GameRewardsManager.h"
#include "rules/ThrowScore.h"

namespace sixdice {

namespace {
PlayerType Other(PlayerType playerType) {
    return playerType == PlayerType::Player ? PlayerType::Opponent : PlayerType::Player;
}

int SelectedScore(const DicePlayer* dicePlayer) {
    if (dicePlayer == nullptr) {
        return 0;
    }
    return ThrowScore::OfDice(dicePlayer->SelectedDiceObjects()).allSelectedScore;
}

void HideTabs() {
    if (TabControls::singleton != nullptr) {
        TabControls::singleton->HideTabs();
    }
}
}  // namespace

GameHandler::GameHandler() {
    RegisterRemoteCallsOnce<GameHandler>("GameHandler", [](RemoteCallTable<GameHandler>& calls) {
        calls.ClientCall(RPC_UPDATE_GAME_STATE, "RpcUpdateGameState", &GameHandler::RpcUpdateGameState);
        calls.ClientCall(RPC_SHOW_GAME_RESULTS, "RpcShowGameResults", &GameHandler::RpcShowGameResults);
        calls.ClientCall(RPC_ROLL_FOR_REWARD, "RpcRollForReward", &GameHandler::RpcRollForReward);
    });
}

void GameHandler::Awake() {
    // A handler created while an earlier one is still alive does not take the slot here; it gets
    // it from that one's OnDestroy.
    if (singleton == nullptr || singleton->IsDestroyed()) {
        singleton = this;
    }
    gameSetup = GetEntity().GetComponent<GameSetup>();
    playerAgentHandler = GetEntity().GetComponent<PlayerAgentHandler>();
    permissions = std::make_unique<GamePermissions>();
    // Puts this game's initial points on the boards at once, in place of whatever they still
    // showed.
    UpdateScores();
}

void GameHandler::Update() {
    if (gameInProgress) {
        // Counts time in play only, so waiting for players or an advertisement uses up none of the
        // grace period and does not lengthen the reported duration.
        realtimeGameDuration += GetScene().Time().realDeltaTime;
    }
}

void GameHandler::OnDestroy() {
    // Still in progress here means the game was cut off. OnDisconnectHandler clears the flag after
    // raising the same signal, which keeps listeners from hearing it twice.
    if (gameInProgress) {
        m_DidDisconnect.Invoke();
    }
    // A side that left with its connection is gone already: find the players, never follow the pointers.
    for (Entity* entity : GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        const auto* dicePlayer = entity->GetComponent<DicePlayer>();
        if (dicePlayer != nullptr && (dicePlayer == playerDicePlayer || dicePlayer == opponentDicePlayer)) {
            GetScene().Destroy(*entity);
        }
    }
    if (singleton == this) {
        // A restart creates the next handler before this one is gone; it could not claim the slot then.
        singleton = nullptr;
        for (const auto& entity : GetScene().Entities()) {
            auto* other = entity->IsDestroyed() ? nullptr : entity->GetComponent<GameHandler>();
            if (other != nullptr && other != this) {
                singleton = other;
                break;
            }
        }
    }
}

AnalyticsService& GameHandler::Analytics() const {
    return analytics != nullptr ? *analytics : AnalyticsService::Default();
}

void GameHandler::StartGame(const GameOptions& gameOptions) {
    if (gameSetup == nullptr) {
        Log::Error("GameHandler: the game entity has no GameSetup");
        return;
    }
    gameSetup->SetupGame(gameOptions);
    Analytics().LevelStart(
        GameTypeName(gameOptions.gameType),
        {{"winningScore", gameOptions.winningScore}, {"pointsToStart", gameOptions.pointsToStart}});
}

void GameHandler::SendGameState() {
    SendClientCall(RPC_UPDATE_GAME_STATE, &GameHandler::RpcUpdateGameState, gameStateStruct);
}

void GameHandler::PlayerRoll() {
    if (!gameInProgress) {
        return;
    }
    // Must come before the points move and before DoRoll: listeners such as GameRecorder read the
    // throw and the selection that are about to be given up.
    m_WillRoll.Invoke();
    gameStateStruct.playerPoints.ScoreToRound();
    gameStateStruct.opponentPoints.ScoreToRound();
    SendGameState();
    if (DicePlayer* current = CurrentDicePlayer()) {
        current->DoRoll();
    }
}

void GameHandler::PlayerPass() {
    if (!gameInProgress) {
        return;
    }
    m_WillPass.Invoke();
    // Points are moved before DoPass because PlayerDidPass judges the winner by bankedPoints; the
    // pass has to be settled in the state by then.
    gameStateStruct.playerPoints.ScoreToTotal();
    gameStateStruct.opponentPoints.ScoreToTotal();
    SendGameState();
    if (DicePlayer* current = CurrentDicePlayer()) {
        current->DoPass();
    }
}

void GameHandler::PlayerDidThink() {
    // Both selections are scored afresh from the dice rather than adjusted, so deselecting a die
    // needs no bookkeeping of its own. A side without a dice player scores 0.
    gameStateStruct.playerPoints.selectedPoints = SelectedScore(playerDicePlayer);
    gameStateStruct.opponentPoints.selectedPoints = SelectedScore(opponentDicePlayer);
    SendGameState();
}

void GameHandler::PlayerDidBust() {
    ++counters.busts;
    // Raised before Bust() changes the points, so listeners still see the state the losing throw
    // was made in. The turn is not handed over here.
    m_DidBust.Invoke();
    m_ThrowBustPlank.Invoke(gameStateStruct.currentPlayerTurn);
    PlayerPointsStruct& points = gameStateStruct.currentPlayerTurn == PlayerType::Opponent
                                     ? gameStateStruct.opponentPoints
                                     : gameStateStruct.playerPoints;
    points.Bust();
    SendGameState();
}

void GameHandler::PlayerDidPass() {
    const int winningScore = gameStateStruct.gameOptions.winningScore;
    const int playerBanked = gameStateStruct.playerPoints.bankedPoints;
    const int opponentBanked = gameStateStruct.opponentPoints.bankedPoints;
    // Reaching the score exactly is enough. With a winning score of 2000, banks of 1950 and 1800
    // go on to the next turn, while 2000 against 1800 ends the game for Player.
    if (playerBanked < winningScore && opponentBanked < winningScore) {
        NextTurn();
        return;
    }
    HandleGameEnd(playerBanked >= winningScore ? PlayerType::Player : PlayerType::Opponent);
    ReportGameEnd();
}

void GameHandler::NextTurn() {
    // GameSetup starts this count at 1 for the opening turn, so after two hand-overs it reads 3.
    ++counters.turns;
    // Toggle first: CurrentDicePlayer picks its side from currentPlayerTurn, and without this the
    // same side would roll again.
    gameStateStruct.ToggleCurrentPlayerTurn();
    if (DicePlayer* current = CurrentDicePlayer()) {
        current->NewTurnRoll();
    }
    SendGameState();
}

// The result may be null when that side has no dice player, so the callers here test it before
// use.
DicePlayer* GameHandler::CurrentDicePlayer() const {
    if (!IsServer()) {
        Log::Error("Must be run on server");
    }
    return gameStateStruct.currentPlayerTurn == PlayerType::Opponent ? opponentDicePlayer : playerDicePlayer;
}

void GameHandler::HandleGameEnd(PlayerType winningPlayerType) {
    // Cleared before anything is sent, so that a late roll, pass or concession is ignored instead
    // of altering a finished game.
    gameInProgress.Set(false);
    HideTabs();
    // A forfeited game gives neither side a reward roll. PlayerConcededGame therefore sets
    // playerForfeited before it calls this.
    if (!playerForfeited) {
        SendClientCall(RPC_ROLL_FOR_REWARD, &GameHandler::RpcRollForReward);
    }
    SendClientCall(RPC_SHOW_GAME_RESULTS, &GameHandler::RpcShowGameResults, winningPlayerType);
}

void GameHandler::ReportGameEnd() {
    if (gameReported) {
        return;
    }
    // Latched before the disconnect test, so a disconnected game counts as reported although no
    // event is sent, and a later call cannot send one either.
    gameReported = true;
    if (gameDisconnected) {
        return;
    }
    AnalyticsParameters parameters{
        {"winningScore", gameStateStruct.gameOptions.winningScore},
        {"playerScore", gameStateStruct.playerPoints.bankedPoints},
        {"opponentScore", gameStateStruct.opponentPoints.bankedPoints},
        {"gameDuration", static_cast<double>(realtimeGameDuration)},
    };
    const char* levelName = GameTypeName(gameStateStruct.gameOptions.gameType);
    if (!playerForfeited) {
        Analytics().LevelComplete(levelName, std::move(parameters));
        return;
    }
    parameters.emplace("withinGracePeriod", WithinGracePeriod());
    Analytics().LevelQuit(levelName, std::move(parameters));
}

void GameHandler::PlayerConcededGame(PlayerType playerType) {
    // A concession after the end would send a second, reversed result.
    if (!gameInProgress) {
        Log::Warning("Concession ignored: the game is not in progress");
        return;
    }
    // Set ahead of both calls: ReportGameEnd then files a quit instead of a completion, and
    // HandleGameEnd skips the reward. The winner is the side that did not concede, so a concession
    // by Opponent is sent as a win for Player.
    playerForfeited = true;
    ReportGameEnd();
    HandleGameEnd(Other(playerType));
}

void GameHandler::StopHosting() {
    if (auto* manager = GetScene().FindComponent<NetworkManager>()) {
        manager->StopHost();
    }
}

void GameHandler::PlayerRestartedGame() {
    // Both people of a split-screen game sit at this device, so they may play again too.
    if (!gameStateStruct.gameOptions.againstAI &&
        gameStateStruct.gameOptions.gameType != GameType::SplitScreen) {
        return;
    }
    // Copied up front because the new game needs these options after this session is stopped and
    // this entity is on its way out. Destroying the entity comes last, as the steps before it
    // still use its members.
    const GameOptions options = gameStateStruct.gameOptions;
    GiveUpWithoutResult();
    HideTabs();
    StopHosting();
    if (GameCreator::singleton != nullptr) {
        GameCreator::singleton->StartCustomGame(options);
    }
    GetScene().Destroy(GetEntity());
}

void GameHandler::GiveUpWithoutResult() {
    const bool inProgress = gameInProgress.Get();
    playerForfeited = true;
    ReportGameEnd();
    // A concession's loss reaches the statistics with its results; a game left without results only here.
    if (inProgress && !WithinGracePeriod()) {
        Log::Warning("Missed grace-period, record stats loss");
        m_DidLeaveLate.Invoke(gameStateStruct.gameOptions);
    }
}

void GameHandler::PlayerLeftMidGame() {
    // Does nothing on a joined client, since the host alone settles how a game ended.
    if (IsServer() && gameInProgress) {
        GiveUpWithoutResult();
        // Over: going now is not a lost connection.
        gameInProgress.Set(false);
    }
}

void GameHandler::PlayerClosedGame() {
    if (GameCameraRig::main != nullptr) {
        GameCameraRig::main->MoveToMainMenu();
    }
    HideTabs();
    StopHosting();
    GetScene().Destroy(GetEntity());
}

void GameHandler::OnDisconnectHandler() {
    // Losing the connection before the first roll or after the end costs nothing: no signal is
    // raised and the boards are merely redrawn.
    if (!gameInProgress) {
        UpdateScores();
        return;
    }
    Log::Info("m_DidDisconnect.Invoke()");
    if (GameCreator::singleton != nullptr) {
        GameCreator::singleton->m_TokenGameDisconnected.Invoke(tokenCost);
    }
    m_DidDisconnect.Invoke();
    // Makes a later ReportGameEnd send no event. The flag below is cleared last, once the
    // listeners have run, and keeps OnDestroy from announcing the disconnect again.
    gameDisconnected = true;
    gameInProgress.Set(false);
}

void GameHandler::UpdateScores() {
    BoardGroupManager* boards = BoardGroupManager::singleton;
    if (boards == nullptr) {
        return;
    }
    boards->BoardTextFor(PlayerType::Player).SetPoints(gameStateStruct.playerPoints);
    boards->BoardTextFor(PlayerType::Opponent).SetPoints(gameStateStruct.opponentPoints);
}

void GameHandler::RpcUpdateGameState(GameStateStruct newGameState) {
    // The host's state is the authoritative one; its own echo, read a frame later, may be stale.
    if (!IsServer()) {
        gameStateStruct = newGameState;
    }
    UpdateScores();
}

void GameHandler::RpcShowGameResults(PlayerType winningPlayer) {
    // The host's end hid only its own tabs: a joining device on turn would keep its Roll and Pass over
    // the results, dead to taps.
    HideTabs();
    const GameOptions& options = gameStateStruct.gameOptions;
    // GameSetup::RpcClientSetup gives the host Player and a joining device Opponent, so one
    // message saying Player won raises the win on the host and the loss on the other device.
    // Against the computer or on a split screen, a victory of the second side is therefore a loss
    // here.
    if (winningPlayer == gamePlayerType) {
        m_DidWinGame.Invoke(options);
    } else {
        m_DidLoseGame.Invoke(options);
    }
}

void GameHandler::RpcRollForReward() {
    Log::Info("RpcRollForReward");
    if (gameRewardsManager == nullptr) {
        Log::Warning("GameHandler: no rewards manager to roll for a reward");
        return;
    }
    // Runs on each client with its own rewards manager, while the rates come from the options that
    // travelled with the host's game state.
    gameRewardsManager->RollForPlayerReward(gameStateStruct.gameOptions.rewardRateModifiers);
}

}  // namespace sixdice
