#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Component.h"

namespace sixdice {

class DiceCollection;
class PlayerDataInterface;
class PrefsStore;
namespace ui2d {
class TextLabel;
}

// The statistics page: games played and won against the computer, win percentages and how many of
// the winnable dice the player has found.
class StatsController : public Component {
public:
    StatsController(PrefsStore& prefs, PlayerDataInterface& playerData, const DiceCollection& catalogue);

    // The page's labels, linked by whoever builds the page; a label left unlinked is skipped.
    ui2d::TextLabel* allGamesPlayedText = nullptr;
    ui2d::TextLabel* allGamesWonText = nullptr;
    ui2d::TextLabel* allWinPercentangeText = nullptr;
    ui2d::TextLabel* quickGamesPlayedText = nullptr;
    ui2d::TextLabel* quickGamesWonText = nullptr;
    ui2d::TextLabel* quickWinPercentangeText = nullptr;
    ui2d::TextLabel* customGamesPlayedText = nullptr;
    ui2d::TextLabel* customGamesWonText = nullptr;
    ui2d::TextLabel* customWinPercentangeText = nullptr;
    PlayerDataInterface* playerDataInterface;
    const DiceCollection* standardDiceCollection;
    ui2d::TextLabel* collectibleDiceFoundText = nullptr;
    static inline StatsController* main = nullptr;

    void UpdateStats();
    void UpdateCollectibleDiceStats();
    void ResetStats();

    // "N0": a whole number with the device's group separators; "P0": a ratio as a whole percentage.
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
