#pragma once

#include <any>

#include "platform/core/Component.h"

namespace sixdice {

class PrefsStore;

// What the statistics read of a finished game's options.
struct StatsGameOptions {
    bool againstAI = false;
    bool customGame = false;
};

// Counts games against the computer when they end. GameWon/GameLost answer the game handler's win
// and loss signals, whose argument is the game's options as a value of any type.
class PlayerStatsHandler : public Component {
public:
    explicit PlayerStatsHandler(PrefsStore& prefs) : prefs_(prefs) {}

    void GameWon(const std::any& gameOptions);
    void GameLost(const std::any& gameOptions);

private:
    void StartGameComplete(bool didWin, const std::any& gameOptions);
    FrameTask _GameComplete(bool didWin, StatsGameOptions gameOptions);

    PrefsStore& prefs_;
};

}  // namespace sixdice
