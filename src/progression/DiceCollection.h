#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/DataAsset.h"
#include "progression/CollectibleDie.h"
#include "progression/CollectibleRarity.h"
#include "progression/PlayerCollectedDie.h"

namespace sixdice {

// The dice catalogue: every die look the game knows, the default die first. It owns its dice and
// rarities; everyone else holds pointers into it. Loaded once, never changed at run time.
class DiceCollection : public DataAsset {
public:
    static constexpr std::string_view RARITIES_FILE = "progression/rarities.json";
    static constexpr std::string_view CATALOGUE_FILE = "progression/catalogue.json";

    explicit DiceCollection(std::string assetName = "DiceCollection") : DataAsset(std::move(assetName)) {}

    const CollectibleDie* defaultDie = nullptr;
    std::vector<const CollectibleDie*> collectibleDice;

    const CollectibleDie& GetDie(int index) const;
    // Falls back to the catalogue's first die (with a warning), so a die can always be drawn.
    const CollectibleDie& GetDieById(std::string_view dieId) const;
    bool HasDieById(std::string_view dieId) const;
    PlayerCollectedDie DefaultPlayerCollectedDie() const;
    int GetWinnableDieCount() const;

    // Building, for the loader and for tests. AddDie appends to collectibleDice.
    CollectibleRarity& AddRarity(std::string rarityName, CollectibleRarityType type, int threshold,
                                 Color32 color = {});
    CollectibleDie& AddDie(std::string id, std::string displayName, const CollectibleRarity& rarity);
    const CollectibleRarity* FindRarity(std::string_view rarityName) const;
    // Every die of the catalogue is thrown as the physical die registered under this spawn-template
    // id; the scene that registers it calls this once, before any game.
    void AssignDieTemplate(const std::string& templateId);

    // The authored catalogue; a catalogue that breaks the rules the game relies on is logged and
    // answered with PlainDieOnly().
    static std::unique_ptr<DiceCollection> LoadAuthored();
    // Null (and logged) when the data is malformed or breaks a rule of the catalogue.
    static std::unique_ptr<DiceCollection> FromJson(const nlohmann::json& rarities,
                                                    const nlohmann::json& catalogue);
    // Only the plain default die: what the game plays with when the catalogue cannot be read.
    static std::unique_ptr<DiceCollection> PlainDieOnly();

private:
    std::vector<std::unique_ptr<CollectibleRarity>> rarities_;
    std::vector<std::unique_ptr<CollectibleDie>> dice_;
};

}  // namespace sixdice
