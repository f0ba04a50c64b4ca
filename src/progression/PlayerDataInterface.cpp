#include "progression/PlayerDataInterface.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/services/AnalyticsService.h"
#include "progression/DiceCollection.h"
#include "progression/RepairsDictionary.h"

namespace sixdice {

PlayerDataInterface::PlayerDataInterface(const DiceCollection& catalogue, AnalyticsService& analytics,
                                         FileSystem& fs, std::filesystem::path dataFolder)
    : DataAsset("PlayerDataInterface"),
      allDice(&catalogue),
      analytics_(analytics),
      fs_(fs),
      dataFolder_(std::move(dataFolder)) {}

bool PlayerDataInterface::FileExists() const {
    return fs_.Exists(DataFilepath());
}

void PlayerDataInterface::DeleteFile() {
    if (FileExists()) {
        fs_.Remove(DataFilepath());
    }
}

PlayerData PlayerDataInterface::Load(bool aiPlayer) {
    if (aiPlayer) {
        return PlayerData("AI", *allDice->defaultDie);
    }
    if (!FileExists()) {
        return PlayerData("", *allDice->defaultDie);
    }
    const std::optional<std::string> text = fs_.ReadFile(DataFilepath());
    std::string error = "the file could not be read";
    std::optional<PlayerData> record = text ? PlayerData::FromJson(*text, error) : std::nullopt;
    if (!record) {
        Log::Warning(error);
        Log::Warning("JSON file was unreadable, returning new PlayerData()");
        return PlayerData("", *allDice->defaultDie);
    }
    return RepairPlayerData(std::move(*record));
}

bool PlayerDataInterface::KeepUnreadableFile() {
    if (!FileExists()) {
        return true;
    }
    const std::optional<std::string> text = fs_.ReadFile(DataFilepath());
    std::string error;
    if (text && PlayerData::FromJson(*text, error)) {
        return true;
    }
    if (!KeepCorruptCopy(fs_, DataFilepath())) {
        return false;
    }
    Log::Warning("Kept the unreadable " + filename + " as " + filename + ".corrupt");
    return true;
}

bool PlayerDataInterface::Save(PlayerData playerData) {
    PlayerData repaired = RepairPlayerData(std::move(playerData));
    if (!KeepUnreadableFile()) {
        Log::Error("PlayerData was not saved: the unreadable " + filename + " could not be kept");
        return false;
    }
    if (!WriteFileAtomic(fs_, DataFilepath(), repaired.ToJson())) {
        Log::Error("PlayerData was not saved");
        return false;
    }
    e_PlayerData = std::move(repaired);
    m_PlayerDataDidSave.Invoke();
    return true;
}

bool PlayerDataInterface::AddDieToPlayer(const CollectibleDie& dieToAdd) {
    PlayerData record = Load(false);
    std::vector<PlayerCollectedDie> list = record.diceCollection;
    bool matched = false;
    for (PlayerCollectedDie& entry : list) {
        if (entry.dieId == dieToAdd.id) {
            if (matched) {
                Log::Error("Dice Collection has duplicated dice-ids!");
            }
            ++entry.quantity;
            matched = true;
        }
    }
    if (!matched) {
        list.emplace_back(dieToAdd.id, 1);
    }
    record.diceCollection = std::move(list);
    return Save(std::move(record));
}

PlayerCollectedDie PlayerDataInterface::GetPlayerCollectedDie(std::string_view id) {
    const PlayerData record = Load(false);
    for (const PlayerCollectedDie& entry : record.diceCollection) {
        if (entry.dieId == id) {
            return entry;
        }
    }
    return PlayerCollectedDie();
}

PlayerData PlayerDataInterface::RepairPlayerData(PlayerData playerData) {
    const CollectibleDie& defaultDie = *allDice->defaultDie;
    RepairsDictionary repairs;

    for (std::string& id : playerData.playDiceIds) {
        if (!allDice->HasDieById(id)) {
            repairs.AddOrUpdate("playSetMissmatch", id);
            id = defaultDie.id;
        }
    }

    std::vector<PlayerCollectedDie>& collection = playerData.diceCollection;
    if (collection.empty()) {
        collection.push_back(allDice->DefaultPlayerCollectedDie());
    }
    const PlayerCollectedDie defaultEntry = allDice->DefaultPlayerCollectedDie();
    if (collection.front() != defaultEntry) {
        repairs.AddOrUpdate("firstColelctionDieMissmatch", collection.front());
        // A won die that stood first is kept behind the default entry, not lost.
        if (collection.front().dieId != defaultEntry.dieId) {
            collection.insert(collection.begin(), defaultEntry);
        } else {
            collection.front() = defaultEntry;
        }
    }

    std::vector<PlayerCollectedDie> unique;
    unique.reserve(collection.size());
    for (PlayerCollectedDie entry : collection) {
        entry.quantity = std::min(entry.quantity, PlayerCollectedDie::MAX_QUANTITY);
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const PlayerCollectedDie& kept) {
            return kept.dieId == entry.dieId;
        });
        if (seen) {
            repairs.AddOrUpdate("duplicateCollectionDieFound", entry);
        } else {
            unique.push_back(std::move(entry));
        }
    }
    collection = std::move(unique);

    if (!repairs.Empty()) {
        analytics_.CustomEvent("playerDataRepaired", repairs.ToParameters());
    }
    return playerData;
}

}  // namespace sixdice
