#pragma once

#include <string_view>

namespace sixdice::Constants {

// Every PrefsStore key of the game but the ads countdown, which belongs to AdsManager. All integers.
struct PLAYER_PREFS {
    static constexpr std::string_view GAMES_PLAYED = "singlePlayer.gamesPlayed";
    static constexpr std::string_view GAMES_WON = "singlePlayer.gamesWon";
    static constexpr std::string_view CUSTOM_GAMES_PLAYED = "custom.gamesPlayed";
    static constexpr std::string_view CUSTOM_GAMES_WON = "custom.gamesWon";
    static constexpr std::string_view WINNING_SCORE = "customGame.winningScore";
    static constexpr std::string_view FIRST_TURN = "customGame.firstTurn";
    static constexpr std::string_view POINTS_TO_START = "customGame.pointsToStart";
    static constexpr std::string_view KOMI = "customGame.komi";
    // The custom game's computer: 0 Basic, 1 Expert (AIDifficulty).
    static constexpr std::string_view DIFFICULTY = "customGame.difficulty";
    static constexpr std::string_view VOLUME_SOUNDEFFECTS = "volume.soundEffects";
    static constexpr std::string_view SHADOWS = "appSettings.shadows";
    static constexpr std::string_view CONTROLS = "appSettings.controls";
    static constexpr std::string_view LAST_NEWS_RELEASE_SEEN = "lastNewsReleaseSeen";
    static constexpr std::string_view PLAYER_TOKENS = "playerTokens";
};

}  // namespace sixdice::Constants
