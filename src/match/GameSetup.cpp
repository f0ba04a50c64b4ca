/*
 * Brings a created game entity to its first roll. On the host the coroutine _SetupGame draws the
 * first turn, waits for both dice players to exist and be ready, sends RpcClientSetup to the
 * clients, and waits for the people, an advertisement and the computer's table before it starts
 * play through GameHandler. RpcClientSetup prepares each device's own view: signals, boards,
 * camera and which side it plays. The order of the waits matters, since later steps use the
 * players that earlier ones found.
 */
#include "match/GameSetup.h"

#include <string>

#include "match/BoardGroupManager.h"
#include "match/DicePlayer.h"
#include "match/GameCreator.h"
#include "match/GameHandler.h"
#include "match/HumanPlayerInterface.h"
#include "match/MatchHooks.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetworkClient.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkManagerHud.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/AdsManager.h"
#include "rules/ComputerOpponent.h"
#include "table/Constants.h"

namespace sixdice {

std::string FormatThousands(int value) {
    // Widened before negation because the lowest int has no positive counterpart in int.
    const std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 12345 has three left at
        // index 2 and becomes "12,345". Testing i > 0 keeps 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return value < 0 ? "-" + grouped : grouped;
}

GameSetup::GameSetup() {
    RegisterRemoteCallsOnce<GameSetup>("GameSetup", [](RemoteCallTable<GameSetup>& calls) {
        calls.ClientCall(RPC_CLIENT_SETUP, "RpcClientSetup", &GameSetup::RpcClientSetup);
    });
}

void GameSetup::Awake() {
    gameHandler = GetEntity().GetComponent<GameHandler>();
}

void GameSetup::OnDestroy() {
    if (GameCreator::singleton != nullptr) {
        // The end of the game is announced when its entity goes, whatever the reason: a result, a
        // restart or a lost session.
        GameCreator::singleton->m_GameDidEnd.Invoke();
    }
}

void GameSetup::SetupGame(const GameOptions& gameOptions) {
    StartTask(_SetupGame(gameOptions), "_SetupGame");
}

// Null until that side's entity is present, which is what the waits in _SetupGame poll for.
DicePlayer* GameSetup::GetDicePlayer(PlayerType playerType) const {
    for (Entity* entity : GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        auto* dicePlayer = entity->GetComponent<DicePlayer>();
        if (dicePlayer != nullptr && dicePlayer->playerType.Get() == playerType) {
            return dicePlayer;
        }
    }
    return nullptr;
}

DicePlayer* GameSetup::SecondLocalDicePlayer() const {
    for (Entity* entity : GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        const auto* identity = entity->GetComponent<NetworkIdentity>();
        // Found by controller id, not by side, because the id is what _SetupGame itself chose when
        // it asked for this player.
        if (identity != nullptr && identity->PlayerControllerId() == AI_PLAYER_CONTROLLER_ID) {
            return entity->GetComponent<DicePlayer>();
        }
    }
    return nullptr;
}

bool GameSetup::AnyHumanNotReady() const {
    for (Entity* entity : GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        const auto* human = entity->GetComponent<HumanPlayerInterface>();
        // Entities without human controls are passed over, so the computer, whose controls
        // _SetupGame removes, cannot hold up the start.
        if (human != nullptr && !human->isReady.Get()) {
            return true;
        }
    }
    return false;
}

// The options are a copy held in the coroutine's frame, which keeps them valid across the waits
// and for the lambda below that captures them by reference.
FrameTask GameSetup::_SetupGame(GameOptions gameOptions) {
    co_await EndOfFrame();
    if (gameHandler == nullptr) {
        Log::Error("GameSetup: the game entity has no GameHandler");
        co_return;
    }
    GameHandler& handler = *gameHandler;
    GameStateStruct& state = handler.gameStateStruct;
    // Drawn once on the host and sent with the state; a client drawing for itself could disagree
    // on who begins.
    state.currentPlayerTurn = gameOptions.GetFirstTurnPlayerType(GetScene().GetRandom());
    state.gameOptions = gameOptions;
    handler.tokenCost.Set(gameOptions.tokenCost);
    co_await EndOfFrame();

    // Game creation starts a game only once its players have joined; their entities may still be a
    // frame away.
    co_await WaitUntil([this] { return GetDicePlayer(PlayerType::Player) != nullptr; });
    handler.playerDicePlayer = GetDicePlayer(PlayerType::Player);
    // A split-screen game has no remote client: its second person, like the computer, is a second
    // local player on the host, but keeps its human controls.
    if (gameOptions.againstAI || gameOptions.gameType == GameType::SplitScreen) {
        Log::Info("ClientScene.AddPlayer(" + std::to_string(AI_PLAYER_CONTROLLER_ID) + ")");
        if (NetworkClient* client = Identity()->Client()) {
            client->AddPlayer(AI_PLAYER_CONTROLLER_ID);
        }
        co_await WaitUntil([this] { return SecondLocalDicePlayer() != nullptr; });
        DicePlayer* second = SecondLocalDicePlayer();
        if (gameOptions.againstAI) {
            if (auto* human = second->GetEntity().GetComponent<HumanPlayerInterface>()) {
                GetScene().Destroy(*human);
            }
        }
        handler.opponentDicePlayer = second;
    } else {
        co_await WaitUntil([this] { return GetDicePlayer(PlayerType::Opponent) != nullptr; });
        handler.opponentDicePlayer = GetDicePlayer(PlayerType::Opponent);
    }
    co_await EndOfFrame();

    // The side that does not begin gets a head start in banked points: if Player has the first
    // turn, Opponent receives it. This has to follow the first-turn draw above.
    if (gameOptions.komi == 1) {
        PlayerPointsStruct& second =
            state.currentPlayerTurn == PlayerType::Player ? state.opponentPoints : state.playerPoints;
        second.bankedPoints = GameOptions::GetKomi(gameOptions.winningScore);
    }
    handler.playerDicePlayer->DicePlayerServerSetup();
    handler.opponentDicePlayer->DicePlayerServerSetup();
    // Looked up again each frame: a side whose connection drops meanwhile is gone, and the game waits.
    co_await WaitUntil([this, &handler] {
        const DicePlayer* player = GetDicePlayer(PlayerType::Player);
        const DicePlayer* opponent = GetDicePlayer(PlayerType::Opponent);
        // The pointers are compared before ready is read. The stored ones are not null by now, so
        // a failed lookup cannot match, and a vanished player is not followed.
        return player == handler.playerDicePlayer && opponent == handler.opponentDicePlayer &&
               player->ready && opponent->ready;
    });

    handler.players = {{PlayerType::Player, handler.playerDicePlayer},
                       {PlayerType::Opponent, handler.opponentDicePlayer}};
    Log::Info("Server winningScore: " + std::to_string(gameOptions.winningScore));
    SendClientCall(RPC_CLIENT_SETUP, &GameSetup::RpcClientSetup, state.gameOptions);
    co_await EndOfFrame();

    // Both people of a two-person game must be ready; this comes after RpcClientSetup so that each
    // device has been told to show the game first.
    co_await WaitWhile([this] { return AnyHumanNotReady(); });
    if (gameOptions.againstAI && AdsManager::IsReady()) {
        AdsManager::ShowSkippableAd();
        co_await WaitWhile([] { return AdsManager::IsShowing(); });
        co_await WaitForSeconds(GetScene().Time().timeScale * 1.0);
    }
    // The computer's table may still be solving in the background; the frames go on meanwhile.
    const auto opponentReady = [&gameOptions] {
        // Games between people pass at once; against the computer, the table must exist for this
        // difficulty and these score limits.
        return !gameOptions.againstAI ||
               ComputerOpponent::Ready(gameOptions.difficulty, gameOptions.pointsToStart,
                                       gameOptions.winningScore);
    };
    if (!opponentReady()) {
        Log::Info("Waiting for the computer's table before the first throw");
        co_await WaitUntil(opponentReady);
    }
    // Must precede PlayerRoll, which returns without rolling while the game is not in progress.
    // The opening turn is counted by hand because NextTurn counts hand-overs alone.
    handler.gameInProgress.Set(true);
    handler.counters.turns = 1;
    handler.PlayerRoll();
}

void GameSetup::RpcClientSetup(GameOptions _options) {
    if (GameCreator* creator = GameCreator::singleton) {
        creator->m_GameDidStart.Invoke(_options);
        creator->m_TokenGameStart.Invoke(gameHandler != nullptr ? gameHandler->tokenCost.Get() : 0);
        if (creator->hideMultiplayerCanvasPage) {
            creator->hideMultiplayerCanvasPage();
        }
        if (creator->disconnectedUI != nullptr && gameHandler != nullptr) {
            creator->disconnectedUI->AttachToGameHandler(*gameHandler);
        }
    }
    BoardGroupManager* boards = BoardGroupManager::singleton;
    if (boards != nullptr && boards->winningScoreText != nullptr) {
        boards->winningScoreText->text = "To Win: " + FormatThousands(_options.winningScore);
    }
    if (gameHandler != nullptr) {
        // RpcShowGameResults compares the winner with this side, so it has to be set on each
        // device before a game can end.
        gameHandler->gamePlayerType = IsServer() ? PlayerType::Player : PlayerType::Opponent;
    }
    if (boards != nullptr && boards->realDiceContainer != nullptr) {
        // Dice and bust planks are gathered under this device's own board container, as each
        // process has its own scene to arrange.
        for (std::string_view tag : {Constants::TAGS::DIE, Constants::TAGS::BUST_PLANK}) {
            for (Entity* entity : GetScene().FindAllWithTag(tag)) {
                entity->SetParent(boards->realDiceContainer, true);
            }
        }
    }
    if (GameCameraRig::main != nullptr) {
        GameCameraRig::main->MoveToGameBoard();
    }
    if (hideHudOnStart && networkHud != nullptr) {
        networkHud->showGUI = false;
    }
}

}  // namespace sixdice
