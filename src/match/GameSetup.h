#pragma once

#include <cstdint>

#include "net/WireTypes.h"
#include "platform/netfw/NetComponent.h"
#include "rules/GameOptions.h"

namespace sixdice {

class DicePlayer;
class GameHandler;
class NetworkManagerHud;

// The host's sequence from a fresh game handler to the first roll, and each client's view set-up.
class GameSetup : public NetComponent {
public:
    static constexpr std::uint32_t RPC_CLIENT_SETUP = 0xEEDD1B11;
    static constexpr int AI_PLAYER_CONTROLLER_ID = 1;

    GameSetup();

    // Switches the session's developer overlay off once the game has started on a client.
    bool hideHudOnStart = false;
    GameHandler* gameHandler = nullptr;
    NetworkManagerHud* networkHud = nullptr;

    void SetupGame(const GameOptions& gameOptions);
    DicePlayer* GetDicePlayer(PlayerType playerType) const;
    void RpcClientSetup(GameOptions _options);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    FrameTask _SetupGame(GameOptions gameOptions);
    DicePlayer* SecondLocalDicePlayer() const;
    bool AnyHumanNotReady() const;
};

// "N0": thousands separated by commas, no decimals.
std::string FormatThousands(int value);

}  // namespace sixdice
