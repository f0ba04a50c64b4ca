/*
 * Fills the statistics page from two sources: game counters in the preferences and the dice
 * collection in the player data file. UpdateStats rereads the counters, writes totals and
 * percentages to the labels and ends with the dice count; Start and ResetStats both run through
 * it.
 */
#include "progression/StatsController.h"

#include <cmath>
#include <cstdint>

#include "platform/core/Format.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Singleton.h"
#include "platform/ui2d/TextLabel.h"
#include "progression/Constants.h"
#include "progression/DiceCollection.h"
#include "progression/NumberCulture.h"
#include "progression/PlayerDataInterface.h"

namespace sixdice {

namespace {
void SetText(ui2d::TextLabel* label, std::string text) {
    if (label != nullptr) {
        label->text = std::move(text);
    }
}

float Ratio(int won, int played) {
    return played > 0 ? static_cast<float>(won) / static_cast<float>(played) : 0.0f;
}
}  // namespace

StatsController::StatsController(PrefsStore& prefs, PlayerDataInterface& playerData,
                                 const DiceCollection& catalogue)
    : playerDataInterface(&playerData), standardDiceCollection(&catalogue), prefs_(prefs) {}

// PlayerStatsHandler reaches the page through `main` after counting a game, and skips the refresh
// while it is null.
void StatsController::Awake() {
    ClaimSingleton(main, this);
}

void StatsController::Start() {
    UpdateStats();
}

void StatsController::OnDestroy() {
    ReleaseSingleton(main, this);
}

std::string StatsController::FormatCount(std::int64_t count) {
    return NumberCulture::Device().FormatWhole(count);
}

std::string StatsController::FormatPercent(float ratio) {
    // Halves round away from zero: 1 win in 8 games is 12.5 and shows as 13%. There is no upper
    // cap, so edited counters of 3 wins in 2 games show 150%.
    const double percent = std::round(static_cast<double>(ratio) * 100.0);
    return FormatCount(static_cast<std::int64_t>(percent)) + "%";
}

void StatsController::UpdateStats() {
    using Keys = Constants::PLAYER_PREFS;
    // Another copy of the game on the folder may have counted games since.
    prefs_.Reload();
    const int quickPlayed = prefs_.GetInt(Keys::GAMES_PLAYED, 0);
    const int customPlayed = prefs_.GetInt(Keys::CUSTOM_GAMES_PLAYED, 0);
    const int quickWon = prefs_.GetInt(Keys::GAMES_WON, 0);
    const int customWon = prefs_.GetInt(Keys::CUSTOM_GAMES_WON, 0);
    // Sums in 64 bits: hand-edited counters must not overflow the totals.
    const std::int64_t allPlayed = std::int64_t{quickPlayed} + customPlayed;
    const std::int64_t allWon = std::int64_t{quickWon} + customWon;

    SetText(allGamesPlayedText, FormatCount(allPlayed));
    SetText(allGamesWonText, FormatCount(allWon));
    // Taken from the totals, not averaged from the two percentages: 1 of 2 quick and 9 of 10
    // custom games give 10 of 12, or 83%, not 70%. Ratio takes int, so the 64-bit totals are
    // divided here.
    SetText(allWinPercentangeText,
            FormatPercent(allPlayed > 0 ? static_cast<float>(allWon) / static_cast<float>(allPlayed) : 0.0f));
    SetText(quickGamesPlayedText, FormatCount(quickPlayed));
    SetText(quickGamesWonText, FormatCount(quickWon));
    SetText(quickWinPercentangeText, FormatPercent(Ratio(quickWon, quickPlayed)));
    SetText(customGamesPlayedText, FormatCount(customPlayed));
    SetText(customGamesWonText, FormatCount(customWon));
    SetText(customWinPercentangeText, FormatPercent(Ratio(customWon, customPlayed)));
    UpdateCollectibleDiceStats();
}

void StatsController::UpdateCollectibleDiceStats() {
    const PlayerData record = playerDataInterface->Load(false);
    // The repair in Load puts the default die's entry first, and it does not count as found: five
    // entries show as 4.
    const int found = static_cast<int>(record.diceCollection.size()) - 1;
    SetText(collectibleDiceFoundText,
            FormatIndexed(COLLECTIBLE_DICE_STRING, found, standardDiceCollection->GetWinnableDieCount()));
}

// Removes the four game counters only; the dice collection stays. GetInt's fallback of 0 stands in
// for an absent key.
void StatsController::ResetStats() {
    using Keys = Constants::PLAYER_PREFS;
    prefs_.DeleteKey(Keys::GAMES_PLAYED);
    prefs_.DeleteKey(Keys::GAMES_WON);
    prefs_.DeleteKey(Keys::CUSTOM_GAMES_PLAYED);
    prefs_.DeleteKey(Keys::CUSTOM_GAMES_WON);
    UpdateStats();
}

}  // namespace sixdice
