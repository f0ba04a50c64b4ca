/*
 * Carries a person's taps to the host and decides there whether they count. On the owning device,
 * listeners on the shared input signals pass a tap through TakesSharedInput to a sender, which
 * turns it into a command. The command body on the host checks it against the game handler's
 * state, then acts through the game handler or the dice player, or counts a refusal. A coach
 * request also travels back, as a client call. Awake has to find the dice player first, since the
 * turn checks and the board swap depend on it.
 */
#include "match/HumanPlayerInterface.h"

#include <string>

#include "match/BoardGroupManager.h"
#include "match/DicePlayer.h"
#include "match/GameHandler.h"
#include "match/GamePermissions.h"
#include "match/MatchHooks.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "table/DiePhysicsHandler.h"

namespace sixdice {

namespace {
const PlayerPointsStruct& PointsOf(const GameStateStruct& state, PlayerType playerType) {
    return playerType == PlayerType::Opponent ? state.opponentPoints : state.playerPoints;
}
}  // namespace

HumanPlayerInterface::HumanPlayerInterface() {
    RegisterRemoteCallsOnce<HumanPlayerInterface>(
        "HumanPlayerInterface", [](RemoteCallTable<HumanPlayerInterface>& calls) {
            calls.Command(CMD_DIE_CLICK_HANDLER, "CmdDieClickHandler",
                          &HumanPlayerInterface::CmdDieClickHandler);
            calls.Command(CMD_ROLL_TAB_CLICK_HANDLER, "CmdRollTabClickHandler",
                          &HumanPlayerInterface::CmdRollTabClickHandler);
            calls.Command(CMD_PASS_TAB_CLICK_HANDLER, "CmdPassTabClickHandler",
                          &HumanPlayerInterface::CmdPassTabClickHandler);
            calls.Command(CMD_CONCEDE_HANDLER, "CmdConcedeHandler", &HumanPlayerInterface::CmdConcedeHandler);
            calls.Command(CMD_REQUEST_COACH, "CmdRequestCoach", &HumanPlayerInterface::CmdRequestCoach);
            calls.ClientCall(RPC_COACH_ANSWER, "RpcCoachAnswer", &HumanPlayerInterface::RpcCoachAnswer);
        });
}

void HumanPlayerInterface::Awake() {
    dicePlayer = GetEntity().GetComponent<DicePlayer>();
    // The camera rig is part of the scene and outlives every player entity.
    if (GameCameraRig* rig = GameCameraRig::main) {
        // Readiness follows the camera: it drops when a move is announced and rises on arrival at
        // the game board alone.
        cameraWillMove = ScopedListener(rig->m_WillMove, [this] { isReady.Set(false); });
        cameraDidArrive = ScopedListener(rig->m_DidMoveToGameBoard, [this] { isReady.Set(true); });
    }
}

void HumanPlayerInterface::OnStartLocalPlayer() {
    if (HumanInputSignals* input = HumanInputSignals::main) {
        // The tap is tested when it arrives, not when the listener is added, because the turn
        // changes hands while two local people keep listening to the same signals.
        dieClicked = ScopedListener(input->m_DieClicked, [this](Entity* die) {
            if (TakesSharedInput()) {
                DieClicked(die);
            }
        });
        rollTapped = ScopedListener(input->m_RollTapped, [this] {
            if (TakesSharedInput()) {
                RollTapped();
            }
        });
        passTapped = ScopedListener(input->m_PassTapped, [this] {
            if (TakesSharedInput()) {
                PassTapped();
            }
        });
        concedeClicked = ScopedListener(input->m_ConcedeClicked, [this] {
            if (TakesSharedInput()) {
                ConcedeClicked();
            }
        });
    }
    // Only a joining device plays the far side; the host's second local player keeps the host's view.
    if (!IsServer() && dicePlayer != nullptr && dicePlayer->playerType.Get() == PlayerType::Opponent &&
        BoardGroupManager::singleton != nullptr) {
        BoardGroupManager::singleton->SwapBoards();
        // Remembered so that OnDestroy resets the boards if this component swapped them; another
        // player's entity going away leaves the view alone.
        swappedBoards = true;
    }
}

void HumanPlayerInterface::OnDestroy() {
    if (swappedBoards && BoardGroupManager::singleton != nullptr) {
        BoardGroupManager::singleton->ResetBoards();
    }
}

// False without a game handler, without a dice player or outside a running game. The roll and pass
// commands rely on this: after a true result they dereference both pointers without testing them
// again.
bool HumanPlayerInterface::IsOnTurn() const {
    const GameHandler* handler = GameHandler::singleton;
    return handler != nullptr && dicePlayer != nullptr && handler->gameInProgress &&
           handler->gameStateStruct.currentPlayerTurn == dicePlayer->playerType.Get();
}

bool HumanPlayerInterface::TakesSharedInput() const {
    int localHumans = 0;
    for (Entity* entity : GetScene().FindAllWithTag(DicePlayer::NETWORK_PLAYER_TAG)) {
        if (const auto* human = entity->GetComponent<HumanPlayerInterface>();
            human != nullptr && human->IsLocalPlayer()) {
            ++localHumans;
        }
    }
    // With one local person the tap goes through even out of turn, and the host judges it. With
    // two, both components hear the same tap, so the turn decides which one sends it.
    return localHumans <= 1 || IsOnTurn();
}

void HumanPlayerInterface::CountRefusal() const {
    if (GameHandler::singleton != nullptr) {
        ++GameHandler::singleton->counters.refusedCommands;
    }
}

void HumanPlayerInterface::DieClicked(Entity* clickedDie) {
    SendCommand(CMD_DIE_CLICK_HANDLER, &HumanPlayerInterface::CmdDieClickHandler, clickedDie);
}

void HumanPlayerInterface::RollTapped() {
    SendCommand(CMD_ROLL_TAB_CLICK_HANDLER, &HumanPlayerInterface::CmdRollTabClickHandler);
}

void HumanPlayerInterface::PassTapped() {
    SendCommand(CMD_PASS_TAB_CLICK_HANDLER, &HumanPlayerInterface::CmdPassTabClickHandler);
}

void HumanPlayerInterface::ConcedeClicked() {
    if (dicePlayer != nullptr) {
        SendConcede(dicePlayer->playerType.Get());
    }
}

void HumanPlayerInterface::SendConcede(PlayerType clientPlayerType) {
    SendCommand(CMD_CONCEDE_HANDLER, &HumanPlayerInterface::CmdConcedeHandler, clientPlayerType);
}

void HumanPlayerInterface::CmdDieClickHandler(Entity* clickedDie) {
    const auto* handler = clickedDie != nullptr ? clickedDie->GetComponent<DiePhysicsHandler>() : nullptr;
    if (handler == nullptr || dicePlayer == nullptr) {
        CountRefusal();
        return;
    }
    const int i = handler->indexInGroup;
    // A die of the other side is refused like any tap the rules do not allow.
    if (dicePlayer->IndexOfDie(clickedDie) == i && GamePermissions::CanClickDie(*dicePlayer, i)) {
        Log::Info("Clicking allowed");
        dicePlayer->ToggleDieSelection(*clickedDie);
        return;
    }
    Log::Warning("Clicking NOT allowed for " + dicePlayer->GetEntity().name + " on die " +
                 std::to_string(i + 1));
    CountRefusal();
}

void HumanPlayerInterface::CmdRollTabClickHandler() {
    GameHandler* handler = GameHandler::singleton;
    // Being on turn is not enough: with selectedPoints at 0 the roll is refused.
    if (!IsOnTurn() || PointsOf(handler->gameStateStruct, dicePlayer->playerType.Get()).selectedPoints <= 0) {
        CountRefusal();
        return;
    }
    handler->PlayerRoll();
}

void HumanPlayerInterface::CmdPassTabClickHandler() {
    GameHandler* handler = GameHandler::singleton;
    if (!IsOnTurn()) {
        CountRefusal();
        return;
    }
    const PlayerPointsStruct& points = PointsOf(handler->gameStateStruct, dicePlayer->playerType.Get());
    // Both tests must pass. With pointsToStart at 500, a total of 450 is refused and 500 is
    // accepted, provided the selection is worth points. PlayerAgentHandler::ThinkingHandler
    // enables the Pass tab by the same rule, so the two have to change together.
    if (points.selectedPoints <= 0 || points.Total() < handler->gameStateStruct.gameOptions.pointsToStart) {
        CountRefusal();
        return;
    }
    handler->PlayerPass();
}

bool HumanPlayerInterface::CoachOffered(const GameOptions& options) {
    return options.againstAI || options.gameType == GameType::SplitScreen;
}

void HumanPlayerInterface::RequestCoach() {
    SendCommand(CMD_REQUEST_COACH, &HumanPlayerInterface::CmdRequestCoach);
}

void HumanPlayerInterface::CmdRequestCoach() {
    const GameHandler* handler = GameHandler::singleton;
    const bool allowed = handler != nullptr && CoachOffered(handler->gameStateStruct.gameOptions);
    if (!allowed) {
        Log::Error("Refusing the coach to " + GetEntity().name + ": another device plays this game");
    }
    // The answer goes out on a refusal too, so the asking side learns the outcome either way.
    SendClientCall(RPC_COACH_ANSWER, &HumanPlayerInterface::RpcCoachAnswer, allowed);
}

void HumanPlayerInterface::RpcCoachAnswer(bool allowed) {
    if (!IsLocalPlayer()) {
        return;
    }
    // Stored before the signal is raised, so a listener that reads coachAllowed sees the new
    // answer.
    coachAllowed = allowed;
    if (!allowed) {
        Log::Info("The host refused the coach: another device plays this game");
    }
    m_CoachAnswered.Invoke(allowed);
}

void HumanPlayerInterface::CmdConcedeHandler(PlayerType clientPlayerType) {
    GameHandler* handler = GameHandler::singleton;
    // The side sent along must match this component's own, so nobody concedes for the other
    // player. The turn is not tested here, unlike for a roll or a pass.
    if (handler == nullptr || dicePlayer == nullptr || clientPlayerType != dicePlayer->playerType.Get()) {
        CountRefusal();
        return;
    }
    handler->PlayerConcededGame(clientPlayerType);
}

}  // namespace sixdice
