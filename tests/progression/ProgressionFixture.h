/*
 * Builds dice catalogues of a chosen size and gives progression tests a player data gateway that
 * works in a temporary folder. The fixture owns the catalogue and services the gateway is built
 * on, and tests either save through the gateway or plant a record with Own and let the gateway
 * read it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/core/FileSystem.h"
#include "platform/services/AnalyticsService.h"
#include "progression/DiceCollection.h"
#include "progression/PlayerDataInterface.h"
#include "support/FileFixtures.h"

namespace sixdice::testing {

// Ids "default", "common0".., "rare0".., "epic0"..; thresholds 0 / 100 / 25 / 5.
inline std::unique_ptr<DiceCollection> MakeCatalogue(int commonDice, int rareDice, int epicDice) {
    auto catalogue = std::make_unique<DiceCollection>();
    const auto& unwinnable = catalogue->AddRarity("default", CollectibleRarityType::Unwinnable, 0);
    const auto& common = catalogue->AddRarity("common", CollectibleRarityType::Common, 100);
    const auto& rare = catalogue->AddRarity("rare", CollectibleRarityType::Rare, 25);
    const auto& epic = catalogue->AddRarity("epic", CollectibleRarityType::Epic, 5);
    // This address and the rarity references above are held while more entries are added, so the
    // code relies on DiceCollection not moving its elements.
    catalogue->defaultDie = &catalogue->AddDie("default", "Plain", unwinnable);
    const auto add = [&](const char* prefix, int count, const CollectibleRarity& rarity) {
        for (int i = 0; i < count; ++i) {
            const std::string id = prefix + std::to_string(i);
            catalogue->AddDie(id, "Die " + id, rarity);
        }
    };
    add("common", commonDice, common);
    add("rare", rareDice, rare);
    add("epic", epicDice, epic);
    return catalogue;
}

// A player data gateway on a folder of its own, reporting to a recording analytics sink.
class PlayerDataFixture : public ::testing::Test {
protected:
    explicit PlayerDataFixture(std::unique_ptr<DiceCollection> dice = MakeCatalogue(3, 2, 1))
        : catalogue(std::move(dice)), playerData(*catalogue, analytics, fs, folder.Path()) {}

    std::filesystem::path File() const { return playerData.DataFilepath(); }
    std::filesystem::path CorruptCopy() const {
        std::filesystem::path copy = File();
        // Appending with += adds no separator, so PlayerData.json becomes PlayerData.json.corrupt
        // in the same folder.
        copy += ".corrupt";
        return copy;
    }
    // A record that owns the given dice, written straight to the file.
    void Own(std::vector<PlayerCollectedDie> dice) {
        PlayerData record("", *catalogue->defaultDie);
        // The dice go after whatever the constructor already put in the record.
        record.diceCollection.insert(record.diceCollection.end(), dice.begin(), dice.end());
        WriteText(File(), record.ToJson());
    }

    // Declaration order matters: playerData is built last, from the members above it, and
    // destroyed first, so they outlive it.
    TempFolder folder;
    FlakyFileSystem fs;
    RecordingAnalyticsSink analyticsSink;
    AnalyticsService analytics{analyticsSink};
    std::unique_ptr<DiceCollection> catalogue;
    PlayerDataInterface playerData;
};

}  // namespace sixdice::testing
