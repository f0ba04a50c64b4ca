#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "progression/TextLabel.h"

namespace sixdice {

class DiceCollection;
class PlayerDataInterface;
class PrefsStore;

// The statistics page: games played and won against the computer, win percentages and how many of
// the winnable dice the player has found.
class StatsController : public Component {
public:
    StatsController(PrefsStore& prefs, PlayerDataInterface& playerData, const DiceCollection& catalogue);

    TextLabel allGamesPlayedText, allGamesWonText, allWinPercentangeText;
    TextLabel quickGamesPlayedText, quickGamesWonText, quickWinPercentangeText;
    TextLabel customGamesPlayedText, customGamesWonText, customWinPercentangeText;
    PlayerDataInterface* playerDataInterface;
    const DiceCollection* standardDiceCollection;
    TextLabel collectibleDiceFoundText;
    static inline StatsController* main = nullptr;

    void UpdateStats();
    void UpdateCollectibleDiceStats();
    void ResetStats();

    // "N0": a whole number with group separators; "P0": a ratio as a whole percentage.
    static std::string FormatCount(std::int64_t count);
    static std::string FormatPercent(float ratio);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static constexpr std::string_view COLLECTIBLE_DICE_STRING = "{0} out of {1}";

    PrefsStore& prefs_;
};

}  // namespace sixdice
