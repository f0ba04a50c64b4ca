/*
 * Loads, repairs and writes the player's record. Reading runs from file to parser to
 * RepairPlayerData, and what cannot be read gives way to a new record. Save and Update both go
 * through UnderLock, which takes the file's lock, has WriteRepaired repair the record, keep a
 * damaged predecessor and replace the file, and only then raises a signal. Load mends the copy in
 * memory alone, so a fault on disk is found and reported again by later loads until a save
 * replaces the file.
 */
#include "progression/PlayerDataInterface.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/services/AnalyticsService.h"
#include "progression/DiceCollection.h"
#include "progression/RepairsDictionary.h"

namespace sixdice {

// The catalogue, analytics and file system are held by pointer or reference, so they must outlive
// this object. Nothing is read here; e_PlayerData keeps its default value until the first
// successful save.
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
    // Nothing comes back when the read fails, and errno then tells a file over the limit (EFBIG)
    // from other failures.
    const std::optional<std::string> text = fs_.ReadFile(DataFilepath(), MAX_FILE_BYTES);
    std::string error = text ? std::string() : filename + " could not be read: " + SystemReason();
    if (!text && errno == EFBIG) {
        error = filename + " is larger than " + std::to_string(MAX_FILE_BYTES) + " bytes";
    }
    std::vector<std::string> fieldRepairs;
    std::optional<PlayerData> record =
        text ? PlayerData::FromJson(*text, error, &fieldRepairs) : std::nullopt;
    if (!record) {
        Log::Warning(error);
        Log::Warning("JSON file was unreadable, returning new PlayerData()");
        // The damaged file is not touched here. The next save copies it aside before replacing it.
        return PlayerData("", *allDice->defaultDie);
    }
    for (const std::string& repair : fieldRepairs) {
        Log::Warning(filename + ": " + repair);
    }
    return RepairPlayerData(std::move(*record));
}

// True means the file may be replaced: it is absent, reads whole, or has just been copied. Damage
// here means what the parser reports; a record that parses cleanly but that RepairPlayerData would
// change is not copied.
bool PlayerDataInterface::KeepUnreadableFile() {
    if (!FileExists()) {
        return true;
    }
    const std::optional<std::string> text = fs_.ReadFile(DataFilepath(), MAX_FILE_BYTES);
    if (!text && errno == EISDIR) {
        // Nothing to keep; replacing it fails, and says why.
        return true;
    }
    std::string error;
    std::vector<std::string> fieldRepairs;
    // A failed read, including that of an oversized file, leaves this false without parsing, so
    // such a file is copied too.
    const bool readable = text && PlayerData::FromJson(*text, error, &fieldRepairs);
    if (readable && fieldRepairs.empty()) {
        return true;
    }
    if (!KeepCorruptCopy(fs_, DataFilepath())) {
        return false;
    }
    const std::string kept = readable ? "Kept " + filename + ", with fields that could not be read whole,"
                                      : "Kept the unreadable " + filename;
    Log::Warning(kept + " as " + filename + ".corrupt");
    return true;
}

bool PlayerDataInterface::Save(PlayerData playerData) {
    // The record is moved out of the lambda, so makeRecord may run only once for each call of
    // UnderLock.
    return UnderLock([&playerData] { return std::move(playerData); });
}

bool PlayerDataInterface::Update(const std::function<void(PlayerData&)>& change) {
    // The load happens inside the callback because the lock is held by then; loading earlier would
    // let another copy's save slip in between and be overwritten. If the lock cannot be taken,
    // `change` does not run.
    return UnderLock([this, &change] {
        PlayerData onDisk = Load(false);
        change(onDisk);
        return onDisk;
    });
}

bool PlayerDataInterface::UnderLock(const std::function<PlayerData()>& makeRecord) {
    std::optional<PlayerData> saved;
    std::string why;
    int failure = 0;
    {
        // The inner block sets how long the lock lives: it is released at the closing brace,
        // before any signal is raised.
        const std::optional<FileLock> lock = LockForUpdate(fs_, DataFilepath());
        if (!lock) {
            why = ": its lock could not be taken";
        } else {
            saved = WriteRepaired(makeRecord(), why);
        }
        // Taken before the lock is released, since its release may itself change errno.
        failure = errno;
    }
    // Told once the lock is let go: a listener may save again.
    if (!saved) {
        errno = failure;
        const SaveFailure told{DataFilepath(), failure};
        ++failedSaves_;
        Log::Error("PlayerData was not saved" + why);
        m_SaveDidFail.Invoke(told);
        return false;
    }
    // Set before the signal, so listeners find the new record here. After a failed save it still
    // holds the one last saved.
    e_PlayerData = std::move(*saved);
    m_PlayerDataDidSave.Invoke();
    return true;
}

// The old file is kept before the new one is written, and if that fails nothing is written, as the
// damaged file would be the only copy of its contents. The repaired record is returned so that
// e_PlayerData matches what is on disk.
std::optional<PlayerData> PlayerDataInterface::WriteRepaired(PlayerData playerData, std::string& why) {
    PlayerData repaired = RepairPlayerData(std::move(playerData));
    if (!KeepUnreadableFile()) {
        why = ": the unreadable " + filename + " could not be kept";
        return std::nullopt;
    }
    if (!WriteFileAtomic(fs_, DataFilepath(), repaired.ToJson())) {
        return std::nullopt;
    }
    return repaired;
}

bool PlayerDataInterface::AddDieToPlayer(const CollectibleDie& dieToAdd) {
    return Update([&dieToAdd](PlayerData& record) {
        bool matched = false;
        for (PlayerCollectedDie& entry : record.diceCollection) {
            if (entry.dieId == dieToAdd.id) {
                if (matched) {
                    Log::Error("Dice Collection has duplicated dice-ids!");
                }
                // The quantity may pass the limit for a moment here; the repair before writing
                // cuts it back to MAX_QUANTITY.
                ++entry.quantity;
                matched = true;
            }
        }
        if (!matched) {
            record.diceCollection.emplace_back(dieToAdd.id, 1);
        }
    });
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

// Ensures that each play die is in the catalogue, that the default entry stands first, and that
// ids in the collection are unique and quantities within the limit. The number of play dice is not
// changed; GetPlayDice fills missing slots.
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
    // Keeps front() below valid. Filling an empty collection is not reported as a repair.
    if (collection.empty()) {
        collection.push_back(allDice->DefaultPlayerCollectedDie());
    }
    const PlayerCollectedDie defaultEntry = allDice->DefaultPlayerCollectedDie();
    // With default D, the entries A, D, A, B become D, A, D, A, B here, and the loop below cuts
    // them to D, A, B.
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
    std::unordered_set<std::string> seenIds;
    for (PlayerCollectedDie entry : collection) {
        entry.quantity = std::min(entry.quantity, PlayerCollectedDie::MAX_QUANTITY);
        // The first entry of an id wins; the quantity of a later one is dropped, not added. This
        // must come after the default entry is put in front, so that an older default entry
        // further back is the one removed.
        if (!seenIds.insert(entry.dieId).second) {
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
