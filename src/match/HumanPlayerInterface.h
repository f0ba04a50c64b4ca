#pragma once

#include <cstdint>

#include "platform/core/Signal.h"
#include "platform/netfw/NetComponent.h"
#include "rules/GameOptions.h"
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
    static constexpr std::uint32_t CMD_REQUEST_COACH = 0x3C0AC4E1;
    static constexpr std::uint32_t RPC_COACH_ANSWER = 0x3C0AC4E2;

    HumanPlayerInterface();

    SyncField<bool> isReady{*this};

    DicePlayer* GetDicePlayer() const { return dicePlayer; }

    // The coach is an aid only where no other device plays: against the computer or two people on one
    // device.
    static bool CoachOffered(const GameOptions& options);
    // What the host answered this side's coach request; known on the device of this side's person.
    bool coachAllowed = false;
    Signal<bool> m_CoachAnswered;
    void RequestCoach();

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
    void CmdRequestCoach();
    // Client-call body, on every client; the person's own device takes the answer.
    void RpcCoachAnswer(bool allowed);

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
