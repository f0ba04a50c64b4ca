#pragma once

#include "platform/core/Component.h"

namespace sixdice {

// Developers' shortcuts to the end of a game, on the host: the person or the opponent banks 10,000
// and the other nothing, then the person passes, so the game ends as a win or a loss.
class DevInGameActions : public Component {
public:
    static constexpr int WINNING_BANK = 10000;

    void TriggerWin();
    void TriggerLoss();

private:
    void EndWith(int playerBanked, int opponentBanked);
};

}  // namespace sixdice
