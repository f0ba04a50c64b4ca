#pragma once

#include <cstdint>

#include "platform/core/Signal.h"
#include "platform/netfw/NetComponent.h"
#include "rules/PlayerType.h"

namespace sixdice {

class DicePlayer;

// A person's controls: taps on dice, the two tabs and concede become commands to the host, which
// checks them against the rules of the moment. Also reports whether this process's camera arrived.
class HumanPlayerInterface : public NetComponent {
public:
    static constexpr std::uint32_t CMD_DIE_CLICK_HANDLER = 0xAC9BD4F7;
    static constexpr std::uint32_t CMD_ROLL_TAB_CLICK_HANDLER = 0xC592C3CF;
    static constexpr std::uint32_t CMD_PASS_TAB_CLICK_HANDLER = 0xC9E5C5BB;
    static constexpr std::uint32_t CMD_CONCEDE_HANDLER = 0x975A7450;

    HumanPlayerInterface();

    SyncField<bool> isReady{*this};

    DicePlayer* GetDicePlayer() const { return dicePlayer; }

    // Senders: what the person's taps call, also the way bots act.
    void DieClicked(Entity* clickedDie);
    void RollTapped();
    void PassTapped();
    void ConcedeClicked();
    void SendConcede(PlayerType clientPlayerType);

    // Command bodies, run on the host.
    void CmdDieClickHandler(Entity* clickedDie);
    void CmdRollTabClickHandler();
    void CmdPassTabClickHandler();
    void CmdConcedeHandler(PlayerType clientPlayerType);

protected:
    void Awake() override;
    void OnStartLocalPlayer() override;
    void OnDestroy() override;

private:
    bool IsOnTurn() const;
    // Two people on one device share the pointer and the tabs: the one on turn takes them.
    bool TakesSharedInput() const;
    void CountRefusal() const;

    DicePlayer* dicePlayer = nullptr;
    bool swappedBoards = false;
    ScopedListener cameraWillMove;
    ScopedListener cameraDidArrive;
    ScopedListener dieClicked;
    ScopedListener rollTapped;
    ScopedListener passTapped;
    ScopedListener concedeClicked;
};

}  // namespace sixdice
