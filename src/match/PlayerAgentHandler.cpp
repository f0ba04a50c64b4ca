/*
 * Links the dice players to the game handler and to what the clients show and hear. A dice
 * player's signal passes a guard that drops it outside a running game, then reaches a handler on
 * the host, which updates the game handler, sends client calls, or does both. The client-call
 * bodies show, hide or enable the tabs, play sounds and raise signals naming the side on turn.
 * That side is read from the game state when the body runs, so the order of state changes and
 * client calls matters.
 */
#include "match/PlayerAgentHandler.h"

#include <utility>

#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/HumanPlayerInterface.h"
#include "match/MatchHooks.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "table/GameAudioController.h"

namespace sixdice {

namespace {
void PlaySoundEffect(SoundEffectType type) {
    if (GameAudioController::singleton != nullptr) {
        GameAudioController::singleton->PlaySound(type, 1.0f);
    }
}

// A side this process shows controls for: its own side, or a second person sharing the device.
bool IsLocalHumanSide(const Scene& scene, const GameHandler& handler, PlayerType playerType) {
    if (playerType == handler.gamePlayerType) {
        return true;
    }
    // Reached when the side is not this process's own. In a split-screen game the second person is
    // also a local player here, so a search over the player entities finds that side.
    for (Entity* entity : scene.FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        const auto* human = entity->GetComponent<HumanPlayerInterface>();
        const DicePlayer* dicePlayer = human != nullptr ? human->GetDicePlayer() : nullptr;
        // A non-null dicePlayer implies a non-null human, which is why human is dereferenced
        // without its own test.
        if (dicePlayer != nullptr && human->IsLocalPlayer() && dicePlayer->playerType.Get() == playerType) {
            return true;
        }
    }
    return false;
}
}  // namespace

PlayerAgentHandler::PlayerAgentHandler() {
    RegisterRemoteCallsOnce<PlayerAgentHandler>(
        "PlayerAgentHandler", [](RemoteCallTable<PlayerAgentHandler>& calls) {
            calls.ClientCall(RPC_THINKING_HANDLER, "RpcThinkingHandler",
                             &PlayerAgentHandler::RpcThinkingHandler);
            calls.ClientCall(RPC_ENABLE_TAB_FOR_CLIENT, "RpcEnableTabForClient",
                             &PlayerAgentHandler::RpcEnableTabForClient);
            calls.ClientCall(RPC_WILL_ROLL_HANDLER, "RpcWillRollHandler",
                             &PlayerAgentHandler::RpcWillRollHandler);
            calls.ClientCall(RPC_PLAY_ROLLING_SOUND, "RpcPlayRollingSound",
                             &PlayerAgentHandler::RpcPlayRollingSound);
            calls.ClientCall(RPC_WILL_PASS_HANDLER, "RpcWillPassHandler",
                             &PlayerAgentHandler::RpcWillPassHandler);
            calls.ClientCall(RPC_DID_BUST_HANDLER, "RpcDidBustHandler",
                             &PlayerAgentHandler::RpcDidBustHandler);
            calls.ClientCall(RPC_WILL_PICKUP_DICE, "RpcWillPickupDice",
                             &PlayerAgentHandler::RpcWillPickupDice);
        });
}

void PlayerAgentHandler::Awake() {
    gameHandler = GetEntity().GetComponent<GameHandler>();
}

template <class Handler>
auto PlayerAgentHandler::PlayerActionEventHandler(Handler handler) {
    // The lambda holds a weak pointer, so it does not keep the flag alive; the flag goes when this
    // component does. Expiry must be tested first, because reading gameHandler already goes
    // through `this`. The wrapped handlers can then use gameHandler without a null test.
    return [this, token = std::weak_ptr<bool>(alive), handler](auto... args) {
        if (token.expired() || gameHandler == nullptr || !gameHandler->gameInProgress) {
            return;
        }
        handler(args...);
    };
}

void PlayerAgentHandler::AttachAIEvents(DicePlayer& playerAgent) {
    // Marks the player as computer-run and adds no listeners; the signals are connected by
    // AttachEvents.
    playerAgent.aiPlayer = true;
}

void PlayerAgentHandler::AttachEvents(DicePlayer& playerAgent) {
    playerAgent.m_Thinking.AddListener(PlayerActionEventHandler([this] { ThinkingHandler(); }));
    playerAgent.m_WillRoll.AddListener(PlayerActionEventHandler([this] { WillRollHandler(); }));
    playerAgent.m_DidRoll.AddListener(PlayerActionEventHandler([this](int count) { DidRollHandler(count); }));
    playerAgent.m_WillPass.AddListener(PlayerActionEventHandler([this] { WillPassHandler(); }));
    playerAgent.m_DidPass.AddListener(PlayerActionEventHandler([this] { gameHandler->PlayerDidPass(); }));
    playerAgent.m_DidBust.AddListener(PlayerActionEventHandler([this] { DidBustHandler(); }));
    playerAgent.m_WillPickupDice.AddListener(PlayerActionEventHandler([this] { WillPickupDice(); }));
}

PlayerPointsStruct PlayerAgentHandler::CurrentPlayerPoints() const {
    const GameStateStruct& state = gameHandler->gameStateStruct;
    return state.currentPlayerTurn == PlayerType::Opponent ? state.opponentPoints : state.playerPoints;
}

void PlayerAgentHandler::ThinkingHandler() {
    SendClientCall(RPC_THINKING_HANDLER, &PlayerAgentHandler::RpcThinkingHandler);
    gameHandler->PlayerDidThink();
    // Copied after PlayerDidThink returns, so the tabs follow the points as that call leaves them.
    // Example: with pointsToStart at 500, 100 points selected and a total of 350, Roll is enabled
    // and Pass is not.
    const PlayerPointsStruct p = CurrentPlayerPoints();
    const GameStateStruct& state = gameHandler->gameStateStruct;
    SendClientCall(RPC_ENABLE_TAB_FOR_CLIENT, &PlayerAgentHandler::RpcEnableTabForClient,
                   state.currentPlayerTurn, TabButtonType::Roll, p.selectedPoints > 0);
    SendClientCall(RPC_ENABLE_TAB_FOR_CLIENT, &PlayerAgentHandler::RpcEnableTabForClient,
                   state.currentPlayerTurn, TabButtonType::Pass,
                   p.Total() >= state.gameOptions.pointsToStart && p.selectedPoints > 0);
}

void PlayerAgentHandler::WillRollHandler() {
    SendClientCall(RPC_WILL_ROLL_HANDLER, &PlayerAgentHandler::RpcWillRollHandler);
}

void PlayerAgentHandler::DidRollHandler(int count) {
    // Three dice or more trigger the sound call; a throw of one or two sends nothing.
    if (count > 2) {
        SendClientCall(RPC_PLAY_ROLLING_SOUND, &PlayerAgentHandler::RpcPlayRollingSound);
    }
}

void PlayerAgentHandler::WillPassHandler() {
    SendClientCall(RPC_WILL_PASS_HANDLER, &PlayerAgentHandler::RpcWillPassHandler);
}

void PlayerAgentHandler::DidBustHandler() {
    // The order matters: the bust is recorded, the clients are told while the busting side is
    // still on turn, and then the turn is passed on. A bust ends the turn here, without waiting
    // for a pass from the player.
    gameHandler->PlayerDidBust();
    SendClientCall(RPC_DID_BUST_HANDLER, &PlayerAgentHandler::RpcDidBustHandler);
    gameHandler->PlayerDidPass();
}

void PlayerAgentHandler::WillPickupDice() {
    SendClientCall(RPC_WILL_PICKUP_DICE, &PlayerAgentHandler::RpcWillPickupDice);
}

void PlayerAgentHandler::RpcThinkingHandler() {
    if (gameHandler == nullptr) {
        return;
    }
    const PlayerType side = gameHandler->gameStateStruct.currentPlayerTurn;
    // Tabs appear on a device that controls the side on turn. The signal below is raised for
    // either side, and also when there are no tab controls.
    if (TabControls::singleton != nullptr && IsLocalHumanSide(GetScene(), *gameHandler, side)) {
        TabControls::singleton->ShowTabs();
    }
    m_WillChoose.Invoke(side);
}

void PlayerAgentHandler::RpcEnableTabForClient(PlayerType playerType, TabButtonType tabButtonType,
                                               bool isEnabled) {
    if (gameHandler == nullptr || TabControls::singleton == nullptr) {
        return;
    }
    // The call reaches every client, so the side is checked here to keep one player's points from
    // switching the other player's tabs.
    if (IsLocalHumanSide(GetScene(), *gameHandler, playerType)) {
        TabControls::singleton->SetInteractable(tabButtonType, isEnabled);
    }
}

void PlayerAgentHandler::RpcWillRollHandler() {
    if (TabControls::singleton != nullptr) {
        // No side is checked: hiding applies on every client, whoever is rolling.
        TabControls::singleton->HideTabs();
    }
}

FrameTask PlayerAgentHandler::PlayRollingSound() {
    // The wait is multiplied by the time scale: at a scale of 2 it asks for 0.3 seconds instead of
    // 0.15.
    co_await WaitForSeconds(ROLLING_SOUND_DELAY * GetScene().Time().timeScale);
    PlaySoundEffect(SoundEffectType::DiceThrow);
}

void PlayerAgentHandler::RpcPlayRollingSound() {
    StartTask(PlayRollingSound(), "PlayRollingSound");
}

void PlayerAgentHandler::RpcWillPassHandler() {
    if (TabControls::singleton != nullptr) {
        TabControls::singleton->HideTabs();
    }
}

void PlayerAgentHandler::RpcDidBustHandler() {
    PlaySoundEffect(SoundEffectType::Bust);
    // The turn passes only after this call, so the state still names the side that busted.
    if (gameHandler != nullptr) {
        m_DidBust.Invoke(gameHandler->gameStateStruct.currentPlayerTurn);
    }
}

void PlayerAgentHandler::RpcWillPickupDice() {
    PlaySoundEffect(SoundEffectType::DicePickup);
}

}  // namespace sixdice
