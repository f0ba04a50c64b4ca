/*
 * Builds the player's record, resolves its die ids against a catalogue and converts it to and from
 * JSON. Reading is strict about types but lenient about absence: a missing or null field keeps its
 * default, while a value of the wrong type rejects the whole record. The helpers signal that by
 * throwing, and FromJson turns each such exception into an error text. Unknown die ids are not an
 * error here; they are dealt with when dice are looked up.
 */
#include "progression/PlayerData.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "progression/DiceCollection.h"

namespace sixdice {

namespace {

// Null counts as absent: a hand-edited file with "name": null should not cost the collection.
const nlohmann::json* Field(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Fractions such as 1.0 are refused, as they are stored as floating point. Nothing is rounded or
// cut to fit.
int ReadInt32(const nlohmann::json& value, const char* key) {
    if (!value.is_number_integer()) {
        throw std::invalid_argument(std::string("\"") + key + "\" is not an integer");
    }
    // Unsigned values are compared as unsigned first: 18446744073709551615 read as a signed 64-bit
    // number would be -1 and pass the range check.
    if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<int>::max()
                                   : (value.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                      value.get<std::int64_t>() > std::numeric_limits<int>::max())) {
        throw std::invalid_argument(std::string("\"") + key + "\" is out of range");
    }
    return static_cast<int>(value.get<std::int64_t>());
}

std::string ReadString(const nlohmann::json& value, const char* key) {
    if (!value.is_string()) {
        throw std::invalid_argument(std::string("\"") + key + "\" is not a string");
    }
    return value.get<std::string>();
}

// Without this check a range-for would also accept an object, visiting its values, or a single
// number, visiting it once.
const nlohmann::json& ReadArray(const nlohmann::json& value, const char* key) {
    if (!value.is_array()) {
        throw std::invalid_argument(std::string("\"") + key + "\" is not an array");
    }
    return value;
}

// An entry without an id or quantity is still accepted, with an empty id or quantity 0.
PlayerCollectedDie ReadCollectedDie(const nlohmann::json& value) {
    if (!value.is_object()) {
        throw std::invalid_argument("a \"diceCollection\" entry is not an object");
    }
    PlayerCollectedDie die;
    if (const nlohmann::json* id = Field(value, "dieId")) {
        die.dieId = ReadString(*id, "dieId");
    }
    if (const nlohmann::json* quantity = Field(value, "quantity")) {
        die.quantity = ReadInt32(*quantity, "quantity");
    }
    return die;
}

}  // namespace

// A new player has the default die in all six play slots and as the single collection entry,
// marked as unlimited.
PlayerData::PlayerData(std::string playerName, const CollectibleDie& defaultDie)
    : name(std::move(playerName)),
      playDiceIds(PLAY_DICE_COUNT, defaultDie.id),
      diceCollection{PlayerCollectedDie(defaultDie.id, PlayerCollectedDie::DEFAULT_DIE_QUANTITY)} {}

std::vector<const CollectibleDie*> PlayerData::GetPlayDice(const DiceCollection& referenceCollection) const {
    std::vector<const CollectibleDie*> dice;
    dice.reserve(PLAY_DICE_COUNT);
    for (size_t i = 0; i < PLAY_DICE_COUNT; ++i) {
        // Ids past the sixth are ignored. An id the catalogue does not know is answered by
        // GetDieById with its first die, so the result holds no gap for it.
        dice.push_back(i < playDiceIds.size() ? &referenceCollection.GetDieById(playDiceIds[i])
                                              : referenceCollection.defaultDie);
    }
    return dice;
}

// Filters a copy only. Entries unknown to this catalogue stay in the record and are written back
// by ToJson, so a player does not lose them.
std::vector<PlayerCollectedDie> PlayerData::GetCollectedDice(
    const DiceCollection& referenceCollection) const {
    std::vector<PlayerCollectedDie> known;
    for (const PlayerCollectedDie& die : diceCollection) {
        if (referenceCollection.HasDieById(die.dieId)) {
            known.push_back(die);
        }
    }
    return known;
}

std::string PlayerData::ToJson() const {
    // The ordered type keeps keys as inserted; plain nlohmann::json would sort them by name.
    nlohmann::ordered_json collection = nlohmann::ordered_json::array();
    for (const PlayerCollectedDie& die : diceCollection) {
        collection.push_back({{"dieId", die.dieId}, {"quantity", die.quantity}});
    }
    nlohmann::ordered_json json;
    json["version"] = version;
    json["name"] = name;
    json["playDiceIds"] = playDiceIds;
    json["diceCollection"] = std::move(collection);
    // An indent of -1 gives the single line. With the replace handler, invalid UTF-8 in a name
    // becomes the replacement character instead of throwing and stopping the save.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<PlayerData> PlayerData::FromJson(std::string_view text, std::string& error) {
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        if (!json.is_object()) {
            throw std::invalid_argument("the file does not hold a JSON object");
        }
        PlayerData data;
        if (const nlohmann::json* v = Field(json, "version")) {
            data.version = ReadInt32(*v, "version");
        }
        if (const nlohmann::json* n = Field(json, "name")) {
            data.name = ReadString(*n, "name");
        }
        if (const nlohmann::json* ids = Field(json, "playDiceIds")) {
            for (const nlohmann::json& id : ReadArray(*ids, "playDiceIds")) {
                data.playDiceIds.push_back(ReadString(id, "playDiceIds"));
            }
        }
        if (const nlohmann::json* dice = Field(json, "diceCollection")) {
            for (const nlohmann::json& die : ReadArray(*dice, "diceCollection")) {
                data.diceCollection.push_back(ReadCollectedDie(die));
            }
        }
        return data;
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
    } catch (const std::invalid_argument& e) {
        error = e.what();
    }
    return std::nullopt;
}

}  // namespace sixdice
