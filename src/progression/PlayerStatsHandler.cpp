#include "progression/PlayerStatsHandler.h"

#include <limits>

#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "progression/Constants.h"
#include "progression/StatsController.h"

namespace sixdice {

namespace {
// A counter edited up to the largest int stays there rather than wrapping round.
int Incremented(int counter) {
    return counter < std::numeric_limits<int>::max() ? counter + 1 : counter;
}
}  // namespace

void PlayerStatsHandler::GameWon(const std::any& gameOptions) {
    StartGameComplete(true, gameOptions);
}

void PlayerStatsHandler::GameLost(const std::any& gameOptions) {
    StartGameComplete(false, gameOptions);
}

void PlayerStatsHandler::StartGameComplete(bool didWin, const std::any& gameOptions) {
    // The pointer form of any_cast gives null for an empty value or another type, where the
    // reference form would throw.
    const auto* options = std::any_cast<GameOptions>(&gameOptions);
    if (options == nullptr) {
        Log::Error("Statistics were given no game options; the game was not counted");
        return;
    }
    // The task takes its own copy of the options, since the signal's argument may be gone when it
    // resumes a frame later.
    StartTask(_GameComplete(didWin, *options), "_GameComplete");
}

FrameTask PlayerStatsHandler::_GameComplete(bool didWin, GameOptions gameOptions) {
    // Lets the rest of the end-of-game handling of this frame finish first.
    co_await NextFrame();
    RecordGame(didWin, gameOptions);
}

void PlayerStatsHandler::RecordGame(bool didWin, const GameOptions& gameOptions) {
    if (!gameOptions.againstAI) {
        return;
    }
    using Keys = Constants::PLAYER_PREFS;
    const bool custom = gameOptions.gameType == GameType::Custom;
    const std::string_view playedKey = custom ? Keys::CUSTOM_GAMES_PLAYED : Keys::GAMES_PLAYED;
    const std::string_view wonKey = custom ? Keys::CUSTOM_GAMES_WON : Keys::GAMES_WON;
    // Counted on what the file holds now: another copy on the folder may have counted games since.
    prefs_.Update([&](PrefsStore& prefs) {
        prefs.SetInt(playedKey, Incremented(prefs.GetInt(playedKey, 0)));
        if (didWin) {
            prefs.SetInt(wonKey, Incremented(prefs.GetInt(wonKey, 0)));
        }
    });
    if (StatsController::main != nullptr) {
        StatsController::main->UpdateStats();
    }
}

}  // namespace sixdice
