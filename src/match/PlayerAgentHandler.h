#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Signal.h"
#include "platform/netfw/NetComponent.h"
#include "rules/GameOptions.h"
#include "ui/controls/TabButtonType.h"

namespace sixdice {

class DicePlayer;
class GameHandler;

// On the host, turns both dice players' Signals into game-handler calls and tells the clients which
// tabs to offer and which sounds to play.
class PlayerAgentHandler : public NetComponent {
public:
    static constexpr std::uint32_t RPC_THINKING_HANDLER = 0x8463829E;
    static constexpr std::uint32_t RPC_ENABLE_TAB_FOR_CLIENT = 0x6A3E655E;
    static constexpr std::uint32_t RPC_WILL_ROLL_HANDLER = 0x3E3987FF;
    static constexpr std::uint32_t RPC_PLAY_ROLLING_SOUND = 0xDA84387A;
    static constexpr std::uint32_t RPC_WILL_PASS_HANDLER = 0x9D7335EB;
    static constexpr std::uint32_t RPC_DID_BUST_HANDLER = 0xC0798D13;
    static constexpr std::uint32_t RPC_WILL_PICKUP_DICE = 0x8D6CF611;
    static constexpr float ROLLING_SOUND_DELAY = 0.15f;

    PlayerAgentHandler();

    // Raised on every client when the side on turn busts, with that side.
    Signal<PlayerType> m_DidBust;
    // Raised on every client when a throw of the side on turn has come to rest and scored, with that side.
    Signal<PlayerType> m_WillChoose;

    void AttachAIEvents(DicePlayer& playerAgent);
    void AttachEvents(DicePlayer& playerAgent);
    PlayerPointsStruct CurrentPlayerPoints() const;

    void ThinkingHandler();
    void WillRollHandler();
    void DidRollHandler(int count);
    void WillPassHandler();
    void DidBustHandler();
    void WillPickupDice();

    // Client-call bodies, run on every client.
    void RpcThinkingHandler();
    void RpcEnableTabForClient(PlayerType playerType, TabButtonType tabButtonType, bool isEnabled);
    void RpcWillRollHandler();
    void RpcPlayRollingSound();
    void RpcWillPassHandler();
    void RpcDidBustHandler();
    void RpcWillPickupDice();

protected:
    void Awake() override;

private:
    // Every dice-player Signal goes through here: ignored once the game is not in progress.
    template <class Handler>
    auto PlayerActionEventHandler(Handler handler);
    FrameTask PlayRollingSound();

    GameHandler* gameHandler = nullptr;
    // Listeners sit on the dice players' Signals and may outlive this component.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace sixdice
