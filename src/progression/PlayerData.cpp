/*
 * Turns a player's data into JSON and back, and matches its die ids against the catalogue. Reading
 * is lenient: only text that is not a JSON object fails as a whole, while a bad field falls back
 * to a default or loses a single entry, with a note in the repairs list. Ids are not checked while
 * reading. That happens when GetPlayDice and GetCollectedDice are given a catalogue, so unknown
 * ids survive a load and save.
 */
#include "progression/PlayerData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "progression/DiceCollection.h"

namespace sixdice {

namespace {

// Null counts as absent: a hand-edited file with "name": null should not cost the collection.
const nlohmann::json* Field(const nlohmann::json& object, const char* key) {
    // The result points into `object`, so it must not outlive it.
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// A whole number in 32 bits, from an integer or a float with no fraction.
std::optional<std::int64_t> WholeNumber(const nlohmann::json& value) {
    // Tested before the signed case because the library counts unsigned numbers as integers too.
    // Values above the signed 64-bit maximum stop at that maximum instead of wrapping to a
    // negative number.
    if (value.is_number_unsigned()) {
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::trunc(number) == number) {
            // Converting a double outside the 64-bit range is undefined, so it is clamped first.
            // The limit lies just inside that range yet far outside 32 bits, so FitsInt32 still
            // rejects a clamped value.
            constexpr double LIMIT = 9.0e18;
            return static_cast<std::int64_t>(std::clamp(number, -LIMIT, LIMIT));
        }
    }
    return std::nullopt;
}

bool FitsInt32(std::int64_t number) {
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

// Collects what was repaired while reading.
class Repairs {
public:
    // A null list means the caller wants no report; Add then discards the text and reading goes on
    // the same way. The list is borrowed and must outlive this object.
    explicit Repairs(std::vector<std::string>* list) : list_(list) {}
    void Add(std::string what) {
        if (list_ != nullptr) {
            list_->push_back(std::move(what));
        }
    }

private:
    std::vector<std::string>* list_;
};

// Nothing when the entry has to be dropped; the reason is then among the repairs.
std::optional<PlayerCollectedDie> ReadCollectedDie(const nlohmann::json& value, size_t index,
                                                   Repairs& repairs) {
    const std::string entry = "\"diceCollection\" entry " + std::to_string(index);
    if (!value.is_object()) {
        repairs.Add(entry + " is not an object; dropped");
        return std::nullopt;
    }
    // A missing field does not drop the entry: without "dieId" the id stays empty, and without
    // "quantity" the count stays 0.
    PlayerCollectedDie die;
    if (const nlohmann::json* id = Field(value, "dieId")) {
        if (!id->is_string()) {
            repairs.Add(entry + " has a \"dieId\" that is not a string; dropped");
            return std::nullopt;
        }
        die.dieId = id->get<std::string>();
    }
    if (const nlohmann::json* quantity = Field(value, "quantity")) {
        const std::optional<std::int64_t> number = WholeNumber(*quantity);
        const std::string named = entry + " (\"" + die.dieId + "\")";
        // Too large and too small are treated differently: 3000000000 is kept as 6, while
        // -3000000000 drops the entry. Anything that fits 32 bits passes unchanged, so 2.0 reads
        // as 2, but 2.5 is dropped.
        if (!number || *number < std::numeric_limits<int>::min()) {
            repairs.Add(named + " has the quantity " + quantity->dump() + ", not a whole number; dropped");
            return std::nullopt;
        }
        if (!FitsInt32(*number)) {
            repairs.Add(named + " has the quantity " + quantity->dump() + "; read as " +
                        std::to_string(PlayerCollectedDie::MAX_QUANTITY));
        }
        die.quantity = FitsInt32(*number) ? static_cast<int>(*number) : PlayerCollectedDie::MAX_QUANTITY;
    }
    return die;
}

}  // namespace

// The play dice start as PLAY_DICE_COUNT copies of the default die's id, and the collection as one
// entry with the unlimited quantity.
PlayerData::PlayerData(std::string playerName, const CollectibleDie& defaultDie)
    : name(std::move(playerName)),
      playDiceIds(PLAY_DICE_COUNT, defaultDie.id),
      diceCollection{PlayerCollectedDie(defaultDie.id, PlayerCollectedDie::DEFAULT_DIE_QUANTITY)} {}

std::vector<const CollectibleDie*> PlayerData::GetPlayDice(const DiceCollection& referenceCollection) const {
    std::vector<const CollectibleDie*> dice;
    dice.reserve(PLAY_DICE_COUNT);
    // The result has exactly PLAY_DICE_COUNT entries whatever the stored list holds: surplus ids
    // are ignored and missing slots get the default die. The pointers belong to the catalogue,
    // which must outlive them.
    for (size_t i = 0; i < PLAY_DICE_COUNT; ++i) {
        dice.push_back(i < playDiceIds.size() ? &referenceCollection.GetDieById(playDiceIds[i])
                                              : referenceCollection.defaultDie);
    }
    return dice;
}

std::vector<PlayerCollectedDie> PlayerData::GetCollectedDice(
    const DiceCollection& referenceCollection) const {
    // Filters into a copy, so dice this catalogue does not know stay in `diceCollection` and are
    // written again by ToJson.
    std::vector<PlayerCollectedDie> known;
    for (const PlayerCollectedDie& die : diceCollection) {
        if (referenceCollection.HasDieById(die.dieId)) {
            known.push_back(die);
        }
    }
    return known;
}

std::string PlayerData::ToJson() const {
    nlohmann::ordered_json collection = nlohmann::ordered_json::array();
    for (const PlayerCollectedDie& die : diceCollection) {
        collection.push_back({{"dieId", die.dieId}, {"quantity", die.quantity}});
    }
    // The ordered type writes keys in the order they are set here; the plain json type would sort
    // them by name.
    nlohmann::ordered_json json;
    json["version"] = version;
    json["name"] = name;
    json["playDiceIds"] = playDiceIds;
    json["diceCollection"] = std::move(collection);
    // Writes one compact line. With the replace handler, invalid UTF-8 in a name or id becomes a
    // replacement character, where the default handler would throw and the save would be lost.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<PlayerData> PlayerData::FromJson(std::string_view text, std::string& error,
                                               std::vector<std::string>* fieldRepairs) {
    nlohmann::json json;
    try {
        // The parser reports malformed text by throwing; the catch turns that into `error` and an
        // empty result, so callers need no handler.
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    if (!json.is_object()) {
        error = "the file does not hold a JSON object";
        return std::nullopt;
    }
    Repairs repairs(fieldRepairs);
    PlayerData data;
    if (const nlohmann::json* v = Field(json, "version")) {
        const std::optional<std::int64_t> version = WholeNumber(*v);
        // Otherwise `data.version` keeps its default, as with an absent field, but the repair is
        // noted.
        if (version && FitsInt32(*version)) {
            data.version = static_cast<int>(*version);
        } else {
            repairs.Add("\"version\" is " + v->dump() + "; read as " + std::to_string(CURRENT_VERSION));
        }
    }
    if (const nlohmann::json* n = Field(json, "name")) {
        if (n->is_string()) {
            data.name = n->get<std::string>();
        } else {
            repairs.Add("\"name\" is not a string; read as \"\"");
        }
    }
    if (const nlohmann::json* ids = Field(json, "playDiceIds")) {
        if (!ids->is_array()) {
            repairs.Add("\"playDiceIds\" is not a list; read as empty");
        } else {
            // Each entry adds exactly one id, so the list's size before the push is the entry's
            // index in the file: in ["a", 7] the 7 is reported as entry 1.
            for (const nlohmann::json& id : *ids) {
                // Kept in its slot, as an id no die has: the repair puts the default die there.
                if (!id.is_string()) {
                    repairs.Add("\"playDiceIds\" entry " + std::to_string(data.playDiceIds.size()) +
                                " is not a string");
                }
                data.playDiceIds.push_back(id.is_string() ? id.get<std::string>() : std::string());
            }
        }
    }
    if (const nlohmann::json* dice = Field(json, "diceCollection")) {
        if (!dice->is_array()) {
            repairs.Add("\"diceCollection\" is not a list; read as empty");
        } else {
            // Counts positions in the file, not in the result, so repairs name the right entry
            // even after earlier ones were dropped.
            for (size_t i = 0; i < dice->size(); ++i) {
                if (std::optional<PlayerCollectedDie> die = ReadCollectedDie((*dice)[i], i, repairs)) {
                    data.diceCollection.push_back(std::move(*die));
                }
            }
        }
    }
    return data;
}

}  // namespace sixdice
