/*
 * Builds the dice catalogue from two JSON documents and answers lookups on it. LoadAuthored reads
 * both files and hands them to FromJson, which takes rarities first because each die must find its
 * rarity by name. The readers throw at the first bad entry, and FromJson turns that into a logged
 * null, so a half-filled collection is not returned; LoadAuthored then falls back to one plain
 * die. The collection owns its rarities and dice, while collectibleDice holds plain pointers to
 * the dice.
 */
#include "progression/DiceCollection.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "platform/core/AuthoredNumber.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {

// Why a catalogue was refused; caught at the edge of FromJson and logged.
struct CatalogueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A missing key, a value of another type and an empty string all raise the same error; `what`
// names the entry at fault in the message.
std::string RequireString(const nlohmann::json& object, const char* key, std::string_view what) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        throw CatalogueError(std::string(what) + " needs a non-empty \"" + key + "\"");
    }
    return it->get<std::string>();
}

// Only an absent key takes the fallback. A key that is present but malformed refuses the
// catalogue, so a typing mistake cannot pass as a default.
Color32 ColorOr(const nlohmann::json& object, const char* key, Color32 fallback, std::string_view what) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return fallback;
    }
    // A value that is not a string becomes an empty optional and shares the error for unreadable
    // colour text.
    const std::optional<Color32> color =
        it->is_string() ? Color32::FromHex(it->get<std::string>()) : std::nullopt;
    if (!color) {
        throw CatalogueError(std::string(what) + ": \"" + key + "\" is not a colour like \"#RRGGBB\"");
    }
    return *color;
}

float NumberOr(const nlohmann::json& object, const char* key, float fallback, double min, double max,
               std::string_view what) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return fallback;
    }
    // Both limits are allowed, and the check is made on the double before it is narrowed to float.
    if (!it->is_number() || it->get<double>() < min || it->get<double>() > max) {
        // dump() writes the limits compactly, so 0.15 appears as 0.15 and not as the 0.150000 that
        // std::to_string gives.
        throw CatalogueError(std::string(what) + ": \"" + key + "\" must be a number from " +
                             nlohmann::json(min).dump() + " to " + nlohmann::json(max).dump());
    }
    return it->get<float>();
}

float UnitOr(const nlohmann::json& object, const char* key, float fallback, std::string_view what) {
    return NumberOr(object, key, fallback, 0.0, 1.0, what);
}

DieShape ReadShape(const nlohmann::json& die, std::string_view what) {
    // The struct's own defaults serve as fallbacks, so a die may leave out the whole "mesh" object
    // or either key in it.
    DieShape shape;
    const auto it = die.find("mesh");
    if (it == die.end()) {
        return shape;
    }
    if (!it->is_object()) {
        throw CatalogueError(std::string(what) + ": \"mesh\" must be an object");
    }
    // Past half the edge the corners meet; past this pip size the six-face pips touch.
    shape.cornerRadius = NumberOr(*it, "cornerRadius", shape.cornerRadius, 0.0, 0.5, what);
    shape.pipRadius = NumberOr(*it, "pipRadius", shape.pipRadius, 0.01, 0.15, what);
    return shape;
}

DieBodyPattern PatternOr(const nlohmann::json& object, DieBodyPattern fallback, std::string_view what) {
    const auto it = object.find("pattern");
    if (it == object.end()) {
        return fallback;
    }
    // A value that is not a string turns into an empty name, which matches none of the patterns
    // and falls through to the error below.
    const std::string name = it->is_string() ? it->get<std::string>() : std::string();
    if (name == "solid") {
        return DieBodyPattern::Solid;
    }
    if (name == "twoTone") {
        return DieBodyPattern::TwoTone;
    }
    if (name == "marbled") {
        return DieBodyPattern::Marbled;
    }
    throw CatalogueError(std::string(what) + ": \"pattern\" must be \"solid\", \"twoTone\" or \"marbled\"");
}

DieMaterial ReadMaterial(const nlohmann::json& die, std::string_view what) {
    DieMaterial material;
    const auto it = die.find("material");
    if (it == die.end()) {
        return material;
    }
    if (!it->is_object()) {
        throw CatalogueError(std::string(what) + ": \"material\" must be an object");
    }
    const nlohmann::json& m = *it;
    material.bodyColor = ColorOr(m, "bodyColor", material.bodyColor, what);
    // The fallback is the body colour just read, so that line must stay above this one. A die that
    // gives only a red body gets a red second colour, not the pale default.
    material.secondaryColor = ColorOr(m, "secondaryColor", material.bodyColor, what);
    material.pattern = PatternOr(m, material.pattern, what);
    material.patternScale = NumberOr(m, "patternScale", material.patternScale, 0.1, 10.0, what);
    material.pipColor = ColorOr(m, "pipColor", material.pipColor, what);
    material.gloss = UnitOr(m, "gloss", material.gloss, what);
    material.metal = UnitOr(m, "metal", material.metal, what);
    material.emissionColor = ColorOr(m, "emissionColor", material.emissionColor, what);
    material.emission = UnitOr(m, "emission", material.emission, what);
    return material;
}

void ReadRarities(DiceCollection& collection, const nlohmann::json& rarities) {
    const auto list = rarities.find("rarities");
    // find() on a value that is not an object returns end(), so calling it before the is_object()
    // test does no harm. The end() test must come before `list` is dereferenced.
    if (!rarities.is_object() || list == rarities.end() || !list->is_array()) {
        throw CatalogueError("the rarities file needs a \"rarities\" array");
    }
    for (const nlohmann::json& entry : *list) {
        if (!entry.is_object()) {
            throw CatalogueError("every rarity must be an object");
        }
        const std::string name = RequireString(entry, "name", "a rarity");
        const std::string what = "rarity \"" + name + "\"";
        // Each rarity is added before the next entry is read, so the collection itself serves as
        // the record of names already seen.
        if (collection.FindRarity(name) != nullptr) {
            throw CatalogueError(what + " is listed twice");
        }
        const std::optional<CollectibleRarityType> type =
            CollectibleRarityTypeFromName(RequireString(entry, "type", what));
        if (!type) {
            throw CatalogueError(what + ": \"type\" must be Common, Rare, Epic or Unwinnable");
        }
        const auto threshold = entry.find("rarity");
        // A number written as 5.0 is a float in JSON and is refused here, before AuthoredInt is
        // asked for a value from 0 upwards.
        if (threshold == entry.end() || !threshold->is_number_integer()) {
            throw CatalogueError(what + " needs an integer \"rarity\" threshold");
        }
        // A rarity without a colour gets the Color32 default, which is opaque black.
        collection.AddRarity(name, *type,
                             AuthoredInt(*threshold, what + " rarity", 0, std::numeric_limits<int>::max()),
                             ColorOr(entry, "color", Color32{}, what));
    }
}

void ReadDice(DiceCollection& collection, const nlohmann::json& catalogue) {
    const auto list = catalogue.find("dice");
    if (!catalogue.is_object() || list == catalogue.end() || !list->is_array() || list->empty()) {
        throw CatalogueError("the catalogue needs a non-empty \"dice\" array");
    }
    // Ids are checked against the collection, but display names need a set of their own: two dice
    // with different ids may still not share a name.
    std::set<std::string, std::less<>> names;
    for (const nlohmann::json& entry : *list) {
        if (!entry.is_object()) {
            throw CatalogueError("every die must be an object");
        }
        const std::string id = RequireString(entry, "id", "a die");
        const std::string what = "die \"" + id + "\"";
        if (collection.HasDieById(id)) {
            throw CatalogueError(what + " is listed twice");
        }
        const std::string name = RequireString(entry, "name", what);
        if (!names.insert(name).second) {
            throw CatalogueError(what + ": the name \"" + name + "\" is already taken");
        }
        const CollectibleRarity* rarity = collection.FindRarity(RequireString(entry, "rarity", what));
        // A missing "rarity" key has already thrown in RequireString, so null here means a name
        // that no rarity carries.
        if (rarity == nullptr) {
            throw CatalogueError(what + " names a rarity that is not in the rarities file");
        }
        // The die is already in the collection when its shape and material are read. If either
        // throws, FromJson discards the whole collection, so the unfinished die goes with it.
        CollectibleDie& die = collection.AddDie(id, name, *rarity);
        die.mesh = ReadShape(entry, what);
        die.material = ReadMaterial(entry, what);
    }
    // Read after the loop because the default must be one of the dice just added.
    const std::string defaultId = RequireString(catalogue, "defaultDie", "the catalogue");
    // This test has to come before GetDieById, which answers an unknown id with the first die
    // instead of failing and would hide a misspelt default.
    if (!collection.HasDieById(defaultId)) {
        throw CatalogueError("the default die \"" + defaultId + "\" is not in the catalogue");
    }
    collection.defaultDie = &collection.GetDieById(defaultId);
    const CollectibleRarity& defaultRarity = *collection.defaultDie->rarity;
    // Both conditions are needed because the type is only a label, while GetWinnableDieCount goes
    // by the threshold.
    if (defaultRarity.type != CollectibleRarityType::Unwinnable || defaultRarity.rarity > 0) {
        throw CatalogueError("the default die must have an Unwinnable rarity with threshold 0");
    }
}

}  // namespace

const CollectibleDie& DiceCollection::GetDie(int index) const {
    // An index equal to the size is already out of range. The default die must be set before such
    // a call, since it is dereferenced without a check; FromJson and PlainDieOnly both set it.
    if (index < 0 || static_cast<size_t>(index) >= collectibleDice.size()) {
        return *defaultDie;
    }
    return *collectibleDice[static_cast<size_t>(index)];
}

const CollectibleDie& DiceCollection::GetDieById(std::string_view dieId) const {
    for (const CollectibleDie* die : collectibleDice) {
        if (die->id == dieId) {
            return *die;
        }
    }
    Log::Warning("Collectible Die not found in DiceCollection: " + std::string(dieId));
    // An unknown id gives the first die of the list, not the default die, which is used only when
    // the list is empty.
    return collectibleDice.empty() ? *defaultDie : *collectibleDice.front();
}

bool DiceCollection::HasDieById(std::string_view dieId) const {
    for (const CollectibleDie* die : collectibleDice) {
        if (die->id == dieId) {
            return true;
        }
    }
    return false;
}

PlayerCollectedDie DiceCollection::DefaultPlayerCollectedDie() const {
    return PlayerCollectedDie(defaultDie->id, PlayerCollectedDie::DEFAULT_DIE_QUANTITY);
}

int DiceCollection::GetWinnableDieCount() const {
    int count = 0;
    for (const CollectibleDie* die : collectibleDice) {
        // The threshold decides, not the type: a die whose rarity has threshold 0 is left out
        // whatever its type says.
        if (die->rarity->rarity > 0) {
            ++count;
        }
    }
    return count;
}

CollectibleRarity& DiceCollection::AddRarity(std::string rarityName, CollectibleRarityType type,
                                             int threshold, Color32 color) {
    // Each rarity has its own heap allocation, so the pointers that dice keep to it stay valid
    // when the vector grows.
    rarities_.push_back(std::make_unique<CollectibleRarity>(std::move(rarityName), type, threshold, color));
    return *rarities_.back();
}

CollectibleDie& DiceCollection::AddDie(std::string id, std::string displayName,
                                       const CollectibleRarity& rarity) {
    dice_.push_back(std::make_unique<CollectibleDie>(std::move(id), std::move(displayName), rarity));
    // The plain pointer goes in at the same position as the owning one, so GetDie's index follows
    // the order in which dice were added.
    collectibleDice.push_back(dice_.back().get());
    return *dice_.back();
}

const CollectibleRarity* DiceCollection::FindRarity(std::string_view rarityName) const {
    for (const auto& rarity : rarities_) {
        if (rarity->name == rarityName) {
            return rarity.get();
        }
    }
    return nullptr;
}

std::unique_ptr<DiceCollection> DiceCollection::FromJson(const nlohmann::json& rarities,
                                                         const nlohmann::json& catalogue) {
    // A local owner means that every early return of null below also frees whatever was read so
    // far.
    auto collection = std::make_unique<DiceCollection>();
    try {
        ReadRarities(*collection, rarities);
        ReadDice(*collection, catalogue);
    } catch (const AuthoredNumberError& error) {
        Log::Error(std::string("Dice catalogue refused: ") + error.what());
        return nullptr;
    } catch (const CatalogueError& error) {
        Log::Error(std::string("Dice catalogue refused: ") + error.what());
        return nullptr;
    } catch (const nlohmann::json::exception& error) {
        // Catches errors raised by the JSON library itself, so they too end in a null result
        // instead of leaving this function.
        Log::Error(std::string("Dice catalogue refused: ") + error.what());
        return nullptr;
    }
    return collection;
}

std::unique_ptr<DiceCollection> DiceCollection::PlainDieOnly() {
    auto collection = std::make_unique<DiceCollection>();
    // Keeps the rule ReadDice applies to a default die, Unwinnable with threshold 0, so this
    // collection has no winnable dice.
    const CollectibleRarity& unwinnable =
        collection->AddRarity("default", CollectibleRarityType::Unwinnable, 0, Color32{255, 255, 255, 255});
    collection->defaultDie = &collection->AddDie("classic", "Classic", unwinnable);
    return collection;
}

std::unique_ptr<DiceCollection> DiceCollection::LoadAuthored() {
    const std::optional<nlohmann::json> rarities = AssetFolder::LoadJson(RARITIES_FILE);
    const std::optional<nlohmann::json> catalogue = AssetFolder::LoadJson(CATALOGUE_FILE);
    // If either file fails to load, FromJson is not called and the plain die is used, just as when
    // the contents are refused.
    std::unique_ptr<DiceCollection> collection =
        rarities && catalogue ? FromJson(*rarities, *catalogue) : nullptr;
    if (collection == nullptr) {
        Log::Error("Playing with the plain die only");
        return PlainDieOnly();
    }
    return collection;
}

void DiceCollection::AssignDieTemplate(const std::string& templateId) {
    // Replaces any earlier template. Dice added after this call keep an empty one until it is
    // called again.
    for (const std::unique_ptr<CollectibleDie>& die : dice_) {
        die->dieTemplate = templateId;
    }
}

}  // namespace sixdice
