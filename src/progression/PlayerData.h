#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progression/PlayerCollectedDie.h"

namespace sixdice {

class CollectibleDie;
class DiceCollection;

// The player's progression: name, the six play dice, and the dice won, in the order first won.
struct PlayerData {
    static constexpr int CURRENT_VERSION = 1;
    static constexpr int PLAY_DICE_COUNT = 6;

    PlayerData() = default;
    PlayerData(std::string playerName, const CollectibleDie& defaultDie);

    int version = CURRENT_VERSION;
    std::string name;
    std::vector<std::string> playDiceIds;
    std::vector<PlayerCollectedDie> diceCollection;

    // Exactly six dice; missing slots are the default die.
    std::vector<const CollectibleDie*> GetPlayDice(const DiceCollection& referenceCollection) const;
    // The entries the catalogue knows, in stored order.
    std::vector<PlayerCollectedDie> GetCollectedDice(const DiceCollection& referenceCollection) const;

    // One line, keys in declared order.
    std::string ToJson() const;
    // Fills fields by key: absent arrays arrive empty, an absent name as "". A field of the wrong kind
    // costs only itself: a collection entry is dropped, a quantity past the limit is read as the limit,
    // and each such repair is described in `fieldRepairs`. Nothing, with the reader's error in `error`,
    // when the text is not a JSON object.
    static std::optional<PlayerData> FromJson(std::string_view text, std::string& error,
                                              std::vector<std::string>* fieldRepairs = nullptr);

    friend bool operator==(const PlayerData&, const PlayerData&) = default;
};

}  // namespace sixdice
