#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "match/GamePermissions.h"
#include "match/MatchHooks.h"
#include "platform/core/Signal.h"
#include "platform/netfw/NetComponent.h"
#include "rules/GameOptions.h"
#include "rules/PlayerType.h"
#include "ui/events/IGameListener.h"

namespace sixdice {

class AnalyticsService;
class DicePlayer;
class GameRewardsManager;
class GameSetup;
class PlayerAgentHandler;

// The referee of one game. On the host it owns the state, runs the turns and ends the game; on every
// process it shows the replicated state and raises the win, loss and disconnect Signals.
class GameHandler : public NetComponent, public IGameHandlerEvents {
public:
    static constexpr std::uint32_t RPC_UPDATE_GAME_STATE = 0x14C36728;
    static constexpr std::uint32_t RPC_SHOW_GAME_RESULTS = 0x4CD30E99;
    static constexpr std::uint32_t RPC_ROLL_FOR_REWARD = 0x329D8C0D;

    GameHandler();

    GameRewardsManager* gameRewardsManager = nullptr;
    // Null means the program's default service.
    AnalyticsService* analytics = nullptr;
    bool gameDisconnected = false;
    float realtimeGameDuration = 0.0f;
    GameStateStruct gameStateStruct;
    SyncField<bool> gameInProgress{*this};
    SyncField<int> tokenCost{*this};
    // The side this process plays; GameSetup::RpcClientSetup sets it to Player where the server
    // runs and to Opponent elsewhere.
    PlayerType gamePlayerType = PlayerType::Player;
    // On the host, GameSetup fills both pointers once the player entities exist, so they can be
    // null while a game is being set up.
    DicePlayer* playerDicePlayer = nullptr;
    DicePlayer* opponentDicePlayer = nullptr;
    std::map<PlayerType, DicePlayer*> players;
    PlayerAgentHandler* playerAgentHandler = nullptr;
    std::unique_ptr<GamePermissions> permissions;
    bool playerForfeited = false;
    // GameSetup starts turns at 1 just before the first roll, and HumanPlayerInterface adds to
    // refusedCommands.
    MatchCounters counters;

    Signal<const GameOptions&> m_DidWinGame;
    Signal<const GameOptions&> m_DidLoseGame;
    Signal<> m_DidDisconnect;
    Signal<PlayerType> m_ThrowBustPlank;
    // Host: the side on turn is about to throw on or bank, or has bust; its throw and selection still
    // stand (the game's recorder reads them).
    Signal<> m_WillRoll;
    Signal<> m_WillPass;
    Signal<> m_DidBust;
    // The person left a game in progress past the grace period with no result to count it (a restart,
    // the window closed): the statistics count it lost.
    Signal<const GameOptions&> m_DidLeaveLate;

    // Can be null when no game exists, so users test it before reading through it.
    static inline GameHandler* singleton = nullptr;

    // Host.
    void StartGame(const GameOptions& gameOptions);
    void PlayerRoll();
    void PlayerPass();
    void PlayerDidThink();
    void PlayerDidBust();
    void PlayerDidPass();
    void NextTurn();
    DicePlayer* CurrentDicePlayer() const;
    void HandleGameEnd(PlayerType winningPlayerType);
    void ReportGameEnd();
    void PlayerConcededGame(PlayerType playerType);
    void PlayerRestartedGame();
    void PlayerClosedGame();
    // The program is closing with the game still on: given up as a restart is.
    void PlayerLeftMidGame();
    bool WithinGracePeriod() const { return realtimeGameDuration <= forfeitGracePeriod; }
    // Any process.
    void OnDisconnectHandler();
    void UpdateScores();
    bool GameReported() const { return gameReported; }
    Signal<>& DidDisconnect() override { return m_DidDisconnect; }

    // Client-call bodies, run on every client.
    void RpcUpdateGameState(GameStateStruct newGameState);
    void RpcShowGameResults(PlayerType winningPlayer);
    void RpcRollForReward();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    float forfeitGracePeriod = 10.0f;

    void SendGameState();
    void StopHosting();
    void GiveUpWithoutResult();
    AnalyticsService& Analytics() const;

    GameSetup* gameSetup = nullptr;
    bool gameReported = false;
};

}  // namespace sixdice
