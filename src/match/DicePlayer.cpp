/*
 * Runs one side's dice and bust plank on the host, from spawning them to the end of a throw or
 * pass. Setup asks the owning client for its player data, waits for the answer and spawns six dice
 * from it. A throw sets the selected dice aside, clears the felt, waits for the movement to end
 * and hands the unlocked dice to the roller; the result comes back through ReportDiceRoll, which
 * busts, waits for a human or lets the computer choose. The selected and locked flags, indexed
 * like the dice list, tie these steps together, and signals tell listeners how far a sequence has
 * got.
 */
#include "match/DicePlayer.h"

#include "match/BoardGroupManager.h"
#include "match/GameHandler.h"
#include "match/PlayerAgentHandler.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/netfw/NetworkIdentity.h"
#include "platform/netfw/NetworkManager.h"
#include "progression/CollectibleDie.h"
#include "progression/DiceCollection.h"
#include "progression/PlayerDataInterface.h"
#include "rules/ComputerOpponent.h"
#include "table/BustPlankPhysics.h"
#include "table/DiceGroup.h"
#include "table/DiceRoller.h"
#include "table/DieAppearance.h"
#include "table/DiePhysicsHandler.h"
#include "table/DieStateController.h"
#include "table/ParabolaObjectMover.h"

namespace sixdice {

namespace {
// Matches the size of the selected and locked arrays. Loops over the dice also check the list's
// own size, since it is empty until SpawnDice has filled it.
constexpr size_t DIE_COUNT = 6;

const char* TypeName(PlayerType playerType) {
    return playerType == PlayerType::Opponent ? "Opponent" : "Player";
}

// Changes what the die itself shows, not the selected array, so callers must keep the two in step.
void MarkDieSelected(Entity& die, bool isSelected) {
    if (auto* state = die.GetComponent<DieStateController>()) {
        state->isSelected.Set(isSelected);
    }
}
}  // namespace

// Ties the two call ids to their handlers. SendCommand and SendClientCall pass the same ids, so an
// id changed here must change there too.
DicePlayer::DicePlayer() {
    RegisterRemoteCallsOnce<DicePlayer>("DicePlayer", [](RemoteCallTable<DicePlayer>& calls) {
        calls.Command(CMD_SET_PLAYER_DATA, "CmdSetPlayerData", &DicePlayer::CmdSetPlayerData);
        calls.ClientCall(RPC_FETCH_PLAYER_DATA, "RpcFetchPlayerData", &DicePlayer::RpcFetchPlayerData);
    });
}

std::string DicePlayer::SideName() const {
    return TypeName(playerType.Get());
}

NetworkManager* DicePlayer::SessionManager() const {
    return GetScene().FindComponent<NetworkManager>();
}

void DicePlayer::OnDestroy() {
    // The session may have destroyed some already, and their memory may hold new entities by now.
    for (EntityHandle die : spawnedDice) {
        if (Entity* alive = GetScene().Get(die)) {
            GetScene().Destroy(*alive);
        }
    }
    // Cleared along with the plank pointers below, so nothing here still points at a destroyed
    // entity.
    spawnedDice.clear();
    playerDiceSet.dice.clear();
    if (Entity* plank = GetScene().Get(bustPlankHandle)) {
        GetScene().Destroy(*plank);
    }
    bustPlankObj = nullptr;
    bustPlank = nullptr;
}

// Order matters: the board has to be known before SpawnDice places dice by its dice group. An
// early return up to that point leaves ready false, as SpawnDice is never started.
void DicePlayer::DicePlayerServerSetup() {
    GameHandler* handler = GameHandler::singleton;
    PlayerAgentHandler* agents = handler != nullptr ? handler->playerAgentHandler : nullptr;
    if (agents == nullptr) {
        Log::Error("DicePlayer: no game handler with a player agent handler to set up with");
        return;
    }
    const GameOptions& options = handler->gameStateStruct.gameOptions;
    if (playerType.Get() == PlayerType::Opponent && options.againstAI) {
        agents->AttachAIEvents(*this);
        ComputerOpponent::Ready(options.difficulty, options.pointsToStart, options.winningScore);
    }
    agents->AttachEvents(*this);
    // The weak token expires when this component is destroyed, so a bust signalled later does not
    // reach through a dangling this.
    handler->m_ThrowBustPlank.AddListener(
        [this, token = std::weak_ptr<bool>(alive)](PlayerType bustingPlayerType) {
            if (!token.expired()) {
                ThrowBustPlank(bustingPlayerType);
            }
        });
    BoardGroupManager* boardGroup = BoardGroupManager::singleton;
    if (boardGroup == nullptr || !boardGroup->boards.contains(playerType.Get())) {
        Log::Error("DicePlayer: no board for " + SideName());
        return;
    }
    boardManager = boardGroup->boards.at(playerType.Get());
    diceGroup = boardManager->diceGroup;
    boardManager->ResetTopRailPlacement();
    StartTask(SpawnDice(), "SpawnDice");

    NetworkManager* manager = SessionManager();
    Entity* plank =
        manager != nullptr ? manager->Instantiate(bustPlankTemplate, boardGroup->realDiceContainer) : nullptr;
    // The dice task is already running by now, so a side without a plank can still play; the code
    // that throws or carries the plank checks for null.
    if (plank == nullptr) {
        Log::Error("DicePlayer: cannot create the bust plank \"" + bustPlankTemplate + "\"");
        return;
    }
    if (const Entity* spawn = boardManager->bustPlankSpawnTransform) {
        plank->SetPositionAndRotation(spawn->Position(), spawn->Rotation());
    }
    plank->name = plank->name + " (" + SideName() + ")";
    bustPlankObj = plank;
    bustPlankHandle = plank->Handle();
    bustPlank = plank->GetComponent<BustPlankPhysics>();
    // Spawned last, when the plank already has its place and name.
    Identity()->Server()->Spawn(*plank);
}

// The fetch goes out to the client, whose RpcFetchPlayerData answers with CmdSetPlayerData. That
// fills playerData on the host and ends the wait below; with no answer the task keeps waiting and
// ready stays false.
FrameTask DicePlayer::SpawnDice() {
    SendClientCall(RPC_FETCH_PLAYER_DATA, &DicePlayer::RpcFetchPlayerData);
    co_await WaitWhile([this] { return playerData.Get().playDiceIds.empty(); });
    if (allDiceCollection == nullptr) {
        Log::Error("DicePlayer: no dice catalogue to resolve the play dice");
        co_return;
    }
    const std::vector<const CollectibleDie*> playDice = playerData.Get().GetPlayDice(*allDiceCollection);
    Entity* container =
        BoardGroupManager::singleton != nullptr ? BoardGroupManager::singleton->realDiceContainer : nullptr;
    for (size_t i = 0; i < playDice.size() && i < DIE_COUNT; ++i) {
        Entity* die = SpawnDie(*playDice[i], container);
        // A die that cannot be made is played as the default die, so the game can still start.
        if (die == nullptr && playDice[i] != allDiceCollection->defaultDie) {
            die = SpawnDie(*allDiceCollection->defaultDie, container);
        }
        // Leaves before the network spawn below, so a set with a missing die is not announced and
        // ready stays false. Dice made so far are in spawnedDice, where OnDestroy finds them.
        if (die == nullptr) {
            co_return;
        }
        die->name = die->name + " " + std::to_string(i + 1) + " (" + SideName() + ")";
        // Waiting off the table, where every throw fetches the dice from.
        if (diceGroup != nullptr && i < diceGroup->startPositions.size()) {
            // The sides wait at opposite ends: a start position at z = 4 puts a Player die at -26
            // and an Opponent die at 34.
            const float away =
                playerType.Get() == PlayerType::Player ? -OFF_TABLE_DISTANCE : OFF_TABLE_DISTANCE;
            die->SetPosition(diceGroup->startPositions[i]->Position() + Vec3(0.0f, 0.0f, away));
        }
        playerDiceSet.dice.push_back(die);
        spawnedDice.push_back(die->Handle());
    }
    // A second loop, so that spawning starts once the whole set exists with its ids and positions
    // filled in.
    for (Entity* die : playerDiceSet.dice) {
        Identity()->Server()->Spawn(*die);
    }
    if (auto* roller = GetEntity().GetComponent<DiceRoller>()) {
        roller->SetupDice(playerDiceSet);
    } else {
        Log::Error("DicePlayer: the player entity has no DiceRoller");
    }
    ready = true;
}

Entity* DicePlayer::SpawnDie(const CollectibleDie& collectibleDie, Entity* parent) {
    NetworkManager* manager = SessionManager();
    const std::string& dieTemplate = collectibleDie.dieTemplate;
    Entity* die = manager != nullptr ? manager->Instantiate(dieTemplate, parent) : nullptr;
    if (die == nullptr) {
        Log::Error("DicePlayer: cannot create the die \"" + collectibleDie.id + "\" from \"" + dieTemplate +
                   "\"");
        return nullptr;
    }
    die->name = collectibleDie.name;
    if (auto* appearance = die->GetComponent<DieAppearance>()) {
        appearance->collectibleDieId.Set(collectibleDie.id);
    }
    return die;
}

// Starts from clean flags; otherwise dice set aside in the previous turn would stay locked and be
// left out of the throw.
void DicePlayer::NewTurnRoll() {
    ResetFlags();
    DoRoll();
}

void DicePlayer::DoRoll() {
    StartTask(_DoRoll(), "_DoRoll");
}

void DicePlayer::DoPass() {
    StartTask(_DoPass(), "_DoPass");
}

// Selected dice become locked and the rest are thrown. With dice 0 and 1 locked and 2 selected, 0
// to 2 end up locked and three dice roll. With 0 to 2 locked and 3 to 5 selected no die is left,
// so the flags are cleared and six roll again.
FrameTask DicePlayer::_DoRoll() {
    Log::Info("DoRoll for " + SideName());
    diceRolling = true;
    MatchCounters* counters = GameHandler::singleton != nullptr ? &GameHandler::singleton->counters : nullptr;
    if (counters != nullptr) {
        ++counters->throws;
    }
    bool everyFreeDieSelected = true;
    bool anySelected = false;
    for (size_t i = 0; i < DIE_COUNT; ++i) {
        everyFreeDieSelected = everyFreeDieSelected && (locked[i] || selected[i]);
        anySelected = anySelected || selected[i];
    }
    if (everyFreeDieSelected) {
        // A die must be freshly selected for this to count as hot dice; six dice that were merely
        // still locked do not.
        if (anySelected && counters != nullptr) {
            ++counters->hotDice;
        }
        SetSelectedToLocked();
        // Also puts the top-rail placement point back to its start, since the rail is emptied for
        // the new throw of six.
        ResetFlags();
    } else {
        // Before the first result there is nothing scored to set aside. The move has to precede
        // the locking, because it finds its dice through the selected flags that locking clears.
        if (lastScoreSetResult) {
            MoveSelectedDiceToTopRail();
        }
        SetSelectedToLocked();
    }
    ClearBustPlank();
    // The other side's plank, thrown at its bust, leaves the felt before this side's dice land there.
    DicePlayer* other = nullptr;
    if (GameHandler* handler = GameHandler::singleton) {
        other = handler->playerDicePlayer == this ? handler->opponentDicePlayer : handler->playerDicePlayer;
    }
    // An id is kept for the wait instead of the pointer, which could dangle by then. Zero stands
    // for no other side.
    std::uint64_t otherId = 0;
    if (other != nullptr && other != this) {
        other->ClearBustPlank();
        otherId = other->GetEntity().Id();
    }
    // Taken after the flags have settled, so dice just set aside stay on the rail while the others
    // are picked up.
    MoveDiceOffTable(UnlockedDiceSet());
    m_WillRoll.Invoke();
    co_await WaitWhile([this, otherId] {
        // Looked up each time: the other side may leave while this waits.
        const Entity* otherEntity = otherId != 0 ? GetScene().FindEntity(otherId) : nullptr;
        const auto* otherPlayer = otherEntity != nullptr ? otherEntity->GetComponent<DicePlayer>() : nullptr;
        return DiceBeingMoved() || bustPlankCarry.IsRunning() ||
               (otherPlayer != nullptr && otherPlayer->BustPlankMoving());
    });
    // Built after the wait, when the dice have been carried off and both planks are out of the
    // way.
    std::vector<Entity*> thrown;
    for (size_t i = 0; i < playerDiceSet.dice.size() && i < DIE_COUNT; ++i) {
        if (!locked[i]) {
            thrown.push_back(playerDiceSet.dice[i]);
        }
    }
    if (auto* roller = GetEntity().GetComponent<DiceRoller>()) {
        roller->RollDice(thrown);
    }
    m_DidRoll.Invoke(static_cast<int>(thrown.size()));
}

void DicePlayer::ClearBustPlank() {
    // One carry at a time: a second call while the plank is travelling, from either side's throw,
    // would start a rival mover on the same entity.
    if (!bustPlankCarry.IsRunning()) {
        bustPlankCarry = StartTask(CarryBustPlankBack(), "CarryBustPlankBack");
    }
}

FrameTask DicePlayer::CarryBustPlankBack() {
    if (bustPlank == nullptr) {
        co_return;
    }
    // A plank thrown at 20.0 s may leave from 21.5 s on. One never thrown has its time preset to
    // -1.5, so the limit is 0 and it does not hold up the first throw.
    co_await WaitUntil(
        [this] { return GetScene().Time().realTime >= bustPlankThrownAt + BUST_PLANK_SHOWN_SECONDS; });
    // Checked again because OnDestroy may have cleared the plank during the wait.
    if (bustPlank == nullptr) {
        co_return;
    }
    // The mover lives in this coroutine's frame, so the task has to stay suspended here until the
    // movement ends.
    ParabolaObjectMover mover(bustPlank->GetEntity(), bustPlank->iPosition, bustPlank->iRotation);
    co_await WaitWhile([&mover] { return mover.Moving(); });
}

// Sets the scoring dice aside as a throw does, then waits for them to arrive. The passing flag
// drops before m_DidPass, so its listeners already see the pass as over.
FrameTask DicePlayer::_DoPass() {
    passing = true;
    if (lastScoreSetResult) {
        MoveSelectedDiceToTopRail();
    }
    SetSelectedToLocked();
    m_WillPass.Invoke();
    co_await WaitWhile([this] { return DiceBeingMoved(); });
    passing = false;
    m_DidPass.Invoke();
}

// Called when a throw has come to rest. A score of zero ends in a bust before anyone chooses; a
// human side then stops at m_Thinking and goes on through taps and the game handler's commands.
void DicePlayer::ReportDiceRoll(const std::vector<Entity*>& dice) {
    diceRolling = false;
    lastScoreSetResult.emplace(dice);
    if (lastScoreSetResult->potentialScore <= 0) {
        Bust();
        return;
    }
    if (!aiPlayer) {
        m_Thinking.Invoke();
        return;
    }
    const GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr) {
        Log::Error("DicePlayer: the computer has no game to act in");
        return;
    }
    const GameStateStruct& state = handler->gameStateStruct;
    // The computer sits on the Opponent side, so the opponent's banked and round points go in as
    // its own and the player's banked points as its rival's.
    const AIAction action = ComputerOpponent::Act(
        state.gameOptions.difficulty, state.gameOptions.pointsToStart, state.gameOptions.winningScore,
        *lastScoreSetResult, state.opponentPoints.bankedPoints, state.opponentPoints.roundPoints,
        state.playerPoints.bankedPoints, GetScene().GetRandom());
    // Selects through the same path as a tap, so flags, marks, signal and sound follow as they do
    // for a human.
    for (Entity* die : action.diceToSelect) {
        ToggleDieSelection(*die);
    }
    StartTask(DelayedAction(action.actionType), "DelayedAction");
}

// The pause leaves the computer's selection in view for one real second. The action then goes
// through the game handler, not straight to DoRoll or DoPass, and the handler is looked up anew
// because it may be gone after the wait.
FrameTask DicePlayer::DelayedAction(AIActionType aiAction) {
    co_await WaitForSecondsRealtime(1.0);
    GameHandler* handler = GameHandler::singleton;
    if (handler == nullptr) {
        co_return;
    }
    if (aiAction == AIActionType::Pass) {
        handler->PlayerPass();
    } else {
        handler->PlayerRoll();
    }
}

int DicePlayer::IndexOfDie(const Entity* die) const {
    for (size_t i = 0; i < playerDiceSet.dice.size(); ++i) {
        if (die != nullptr && playerDiceSet.dice[i] == die) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DicePlayer::ToggleDieSelection(Entity& die) {
    const auto* handler = die.GetComponent<DiePhysicsHandler>();
    // Another side's die would flip our flag of the same index while marking theirs.
    if (handler == nullptr || IndexOfDie(&die) != handler->indexInGroup || handler->indexInGroup < 0 ||
        handler->indexInGroup >= static_cast<int>(DIE_COUNT)) {
        Log::Error("DicePlayer: \"" + die.name + "\" is not one of " + GetEntity().name + "'s dice");
        return;
    }
    const auto i = static_cast<size_t>(handler->indexInGroup);
    selected[i] = !selected[i];
    MarkDieSelected(die, selected[i]);
    // Raised after the flag has changed, so listeners that read the selection see the new one.
    m_Thinking.Invoke();
    if (auto* state = die.GetComponent<DieStateController>()) {
        state->CallRpcPlaySelectedSound();
    }
}

std::vector<Entity*> DicePlayer::SelectedDiceObjects() const {
    std::vector<Entity*> dice;
    for (size_t i = 0; i < playerDiceSet.dice.size() && i < DIE_COUNT; ++i) {
        if (selected[i]) {
            dice.push_back(playerDiceSet.dice[i]);
        }
    }
    return dice;
}

DiceSet DicePlayer::UnlockedDiceSet() const {
    std::vector<DieData> dice;
    for (size_t i = 0; i < DIE_COUNT; ++i) {
        if (!locked[i]) {
            dice.emplace_back(static_cast<int>(i));
        }
    }
    return DiceSet(std::move(dice));
}

void DicePlayer::SetSelectedToLocked() {
    for (size_t i = 0; i < DIE_COUNT; ++i) {
        if (selected[i]) {
            selected[i] = false;
            locked[i] = true;
        }
    }
}

void DicePlayer::ResetFlags() {
    selected.fill(false);
    locked.fill(false);
    if (boardManager != nullptr) {
        boardManager->ResetTopRailPlacement();
    }
}

// Lines up the selected dice on the rail, grouped by scoring set. The placement point moves on
// after each die and persists between calls, so later dice continue the row. With the default
// offsets a set of three followed by a single lands at 0, 2.2, 4.4 and 7.6 along the point's own x
// axis, starting 0.125 s apart.
void DicePlayer::MoveSelectedDiceToTopRail() {
    Entity* placement = boardManager != nullptr ? boardManager->topRailPlacementTransform : nullptr;
    if (placement == nullptr) {
        Log::Error("DicePlayer: no top-rail placement point for " + SideName());
        return;
    }
    const ScoreSetResult result(SelectedDiceObjects());
    int n = 0;
    for (const ScoreSet& scoreSet : result.scoreSets) {
        bool movedAny = false;
        for (Entity* die : scoreSet.dice) {
            auto* handler = die->GetComponent<DiePhysicsHandler>();
            // Face values 1 to 6 index the rotation table as 0 to 5; a die without a valid face is
            // skipped and takes up no room on the rail.
            if (handler == nullptr || handler->dieValue < 1 || handler->dieValue > 6) {
                continue;
            }
            const DieRotationData& entry =
                DiePhysicsHandler::DIE_ROTATIONS[static_cast<size_t>(handler->dieValue - 1)];
            Quat rotation = entry.alignedQuaternion;
            if (playerType.Get() == PlayerType::Opponent) {
                // Multiplied on the right, so the half turn is made about the face's direction in
                // the die's own frame.
                rotation = rotation * glm::angleAxis(glm::radians(180.0f), entry.sensorDirection);
            }
            StartTask(handler->Move(placement->Position(), rotation, DieState::TopRail,
                                    static_cast<float>(n) * TOP_RAIL_MOVE_STEP_SECONDS),
                      "MoveToTopRail");
            MarkDieSelected(*die, false);
            placement->SetPosition(placement->Position() + placement->TransformDirection(groupOffset));
            ++n;
            movedAny = true;
        }
        if (movedAny) {
            placement->SetPosition(placement->Position() + placement->TransformDirection(additionalOffset));
        }
    }
}

// Sends the dice off towards this side's end, 0.08 s apart, so the third leaves after 0.16 s. A
// die already Ready ends the call at once, without the pickup signal, as when the dice still wait
// off the table before their first throw.
void DicePlayer::MoveDiceOffTable(const DiceSet& diceSet) {
    int k = 0;
    for (const DieData& entry : diceSet.dice) {
        DiePhysicsHandler* handler = playerDiceSet.GetDiePhysicsHandler(entry.index);
        if (handler == nullptr || handler->State() == DieState::Ready) {
            return;
        }
        Entity& die = handler->GetEntity();
        const float away = playerType.Get() == PlayerType::Player ? -OFF_TABLE_DISTANCE : OFF_TABLE_DISTANCE;
        StartTask(handler->Move(die.Position() + Vec3(0.0f, 0.0f, away), die.Rotation(), DieState::Ready,
                                static_cast<float>(k) * OFF_TABLE_MOVE_STEP_SECONDS),
                  "MoveOffTable");
        ++k;
    }
    m_WillPickupDice.Invoke();
}

bool DicePlayer::DiceBeingMoved() const {
    // Until a first throw has been scored this reports no movement, whatever the dice are doing.
    if (!lastScoreSetResult) {
        return false;
    }
    for (const DiePhysicsHandler* handler : playerDiceSet.GetDiePhysicsHandlers()) {
        if (handler != nullptr && handler->State() == DieState::Moving) {
            return true;
        }
    }
    return false;
}

void DicePlayer::Bust() {
    m_DidBust.Invoke();
}

void DicePlayer::ThrowBustPlank(PlayerType bustingPlayerType) {
    // The signal names the side that went bust, and a side answers just for itself. The time is
    // noted so that CarryBustPlankBack can leave the plank in view long enough.
    if (bustingPlayerType == playerType.Get() && bustPlank != nullptr) {
        bustPlankThrownAt = GetScene().Time().realTime;
        bustPlank->Throw();
    }
}

void DicePlayer::CallCmdSetPlayerData(const PlayerData& data) {
    SendCommand(CMD_SET_PLAYER_DATA, &DicePlayer::CmdSetPlayerData, data);
}

void DicePlayer::CmdSetPlayerData(PlayerData _playerData) {
    playerData.Set(_playerData);
}

void DicePlayer::RpcFetchPlayerData() {
    // Only the client that owns this player may answer; the other copies would send someone else's
    // stored data.
    if (!IsLocalPlayer()) {
        return;
    }
    if (playerDataLoader == nullptr) {
        Log::Error("DicePlayer: no player data loader");
        return;
    }
    PlayerData record = playerDataLoader->Load(aiPlayer);
    // A stored play set shorter than six (absent or hand-edited) goes out as the six dice it is played
    // with: the host waits until a play set has arrived.
    if (record.playDiceIds.size() < PlayerData::PLAY_DICE_COUNT && allDiceCollection != nullptr) {
        std::vector<std::string> ids;
        for (const CollectibleDie* die : record.GetPlayDice(*allDiceCollection)) {
            ids.push_back(die->id);
        }
        record.playDiceIds = std::move(ids);
    }
    // Completes the exchange begun in SpawnDice: the host stores the record in playerData, and its
    // wait ends once the play set is not empty.
    CallCmdSetPlayerData(record);
}

}  // namespace sixdice
