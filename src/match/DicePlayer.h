#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/WireTypes.h"
#include "platform/core/EntityHandle.h"
#include "platform/core/Math.h"
#include "platform/core/Signal.h"
#include "platform/netfw/NetComponent.h"
#include "progression/PlayerData.h"
#include "rules/DiceAIBasic.h"
#include "rules/DiceSet.h"
#include "rules/PlayerType.h"
#include "rules/ScoreSetResult.h"
#include "table/DiceRollReceiver.h"
#include "table/PlayerDiceSet.h"

namespace sixdice {

class BustPlankPhysics;
class CollectibleDie;
class DiceCollection;
class DiceGroup;
class NetworkManager;
class PlayerDataInterface;
struct BoardManager;

// One side of the table on the host: its six dice, which are selected or set aside, its bust plank,
// and the throw and pass sequences the game handler asks for. Decides nothing about turns.
class DicePlayer : public NetComponent, public DiceRollReceiver {
public:
    static constexpr std::string_view NETWORK_PLAYER_TAG = "NetworkPlayer";
    static constexpr std::uint32_t CMD_SET_PLAYER_DATA = 0x4C5D5645;
    static constexpr std::uint32_t RPC_FETCH_PLAYER_DATA = 0x59666207;
    static constexpr float TOP_RAIL_MOVE_STEP_SECONDS = 0.125f;
    static constexpr float OFF_TABLE_MOVE_STEP_SECONDS = 0.08f;
    static constexpr float OFF_TABLE_DISTANCE = 30.0f;

    DicePlayer();

    SyncField<PlayerType> playerType{*this};
    SyncField<PlayerData> playerData{*this};
    bool ready = false;
    BoardManager* boardManager = nullptr;
    bool aiPlayer = false;
    DiceGroup* diceGroup = nullptr;
    bool diceRolling = false;
    // From a pass until its dice rest: a tap then would select dice for a second pass of the same turn.
    bool passing = false;
    Vec3 groupOffset{2.2f, 0.0f, 0.0f};
    Vec3 additionalOffset{1.0f, 0.0f, 0.0f};
    std::array<bool, 6> selected{};
    std::array<bool, 6> locked{};
    std::optional<ScoreSetResult> lastScoreSetResult;
    PlayerDiceSet playerDiceSet;
    const DiceCollection* allDiceCollection = nullptr;
    PlayerDataInterface* playerDataLoader = nullptr;
    // Spawn-template id in the session manager's registry: what is created must also be spawned. The
    // dice come from their collectible dice's own templates.
    std::string bustPlankTemplate;

    Signal<> m_WillRoll;
    Signal<int> m_DidRoll;
    Signal<> m_WillPass;
    Signal<> m_DidPass;
    Signal<> m_DidBust;
    Signal<> m_Thinking;
    Signal<> m_WillPickupDice;

    // Host.
    void DicePlayerServerSetup();
    void NewTurnRoll();
    void DoRoll();
    void DoPass();
    void ReportDiceRoll(const std::vector<Entity*>& dice) override;
    DiceGroup* BoardDiceGroup() override { return diceGroup; }
    void ToggleDieSelection(Entity& die);
    std::vector<Entity*> SelectedDiceObjects() const;
    DiceSet UnlockedDiceSet() const;
    void SetSelectedToLocked();
    void ResetFlags();
    void MoveSelectedDiceToTopRail();
    void MoveDiceOffTable(const DiceSet& diceSet);
    bool DiceBeingMoved() const;
    void Bust();
    void ThrowBustPlank(PlayerType bustingPlayerType);
    // Host: carries this side's plank off the felt once it has been seen for a moment, so that it
    // never lies in the way of the other side's throw.
    void ClearBustPlank();
    bool BustPlankMoving() const { return bustPlankCarry.IsRunning(); }
    // How long a thrown plank stays in view before it may be carried back, real seconds.
    static constexpr double BUST_PLANK_SHOWN_SECONDS = 1.5;
    Entity* SpawnDie(const CollectibleDie& collectibleDie, Entity* parent);
    BustPlankPhysics* BustPlank() const { return bustPlank; }
    // The index of a die among this player's six, or -1 when it is not one of them.
    int IndexOfDie(const Entity* die) const;

    void CallCmdSetPlayerData(const PlayerData& data);
    void CmdSetPlayerData(PlayerData _playerData);
    void RpcFetchPlayerData();

protected:
    void OnDestroy() override;

private:
    FrameTask _DoRoll();
    FrameTask _DoPass();
    FrameTask SpawnDice();
    FrameTask DelayedAction(AIActionType aiAction);
    FrameTask CarryBustPlankBack();
    NetworkManager* SessionManager() const;
    std::string SideName() const;

    // The game handler's bust Signal may outlive this player.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    Entity* bustPlankObj = nullptr;
    EntityHandle bustPlankHandle;
    std::vector<EntityHandle> spawnedDice;
    BustPlankPhysics* bustPlank = nullptr;
    TaskHandle bustPlankCarry;
    double bustPlankThrownAt = -BUST_PLANK_SHOWN_SECONDS;
};

}  // namespace sixdice
