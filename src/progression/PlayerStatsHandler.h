#pragma once

#include <any>

#include "platform/core/Component.h"
#include "rules/GameOptions.h"

namespace sixdice {

class PrefsStore;

// Counts games against the computer when they end. GameWon/GameLost answer the game handler's win
// and loss signals, whose argument is the game's options as a value of any type.
class PlayerStatsHandler : public Component {
public:
    explicit PlayerStatsHandler(PrefsStore& prefs) : prefs_(prefs) {}

    void GameWon(const std::any& gameOptions);
    void GameLost(const std::any& gameOptions);
    // Counts the game at once (a game against the computer only).
    void RecordGame(bool didWin, const GameOptions& gameOptions);

private:
    void StartGameComplete(bool didWin, const std::any& gameOptions);
    FrameTask _GameComplete(bool didWin, GameOptions gameOptions);

    PrefsStore& prefs_;
};

}  // namespace sixdice
