/*
 * Keeps the human player's record in one file in the data folder and brings it into a valid state
 * on the way in and out. Load reads and repairs without writing; Save and AddDieToPlayer take the
 * lock, clear leftover temporaries and meet in SaveLocked, which repairs, preserves an unreadable
 * file, writes and then notifies. The default die and the checks on play dice come from the
 * catalogue, and repairs are reported to analytics.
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

// The catalogue, analytics and file system are kept by pointer or reference, so they must outlive
// this object.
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

// Always yields a usable record: the AI's is built fresh without touching the disk, and a missing
// or unreadable file gives a new player's record. Repairs made here reach the file only with the
// next save.
PlayerData PlayerDataInterface::Load(bool aiPlayer) {
    if (aiPlayer) {
        return PlayerData("AI", *allDice->defaultDie);
    }
    if (!FileExists()) {
        return PlayerData("", *allDice->defaultDie);
    }
    const std::optional<std::string> text = fs_.ReadFile(DataFilepath(), MAX_FILE_BYTES);
    std::string error = text ? std::string() : filename + " could not be read: " + SystemReason();
    if (!text && errno == EFBIG) {
        error = filename + " is larger than " + std::to_string(MAX_FILE_BYTES) + " bytes";
    }
    std::optional<PlayerData> record = text ? PlayerData::FromJson(*text, error) : std::nullopt;
    if (!record) {
        Log::Warning(error);
        Log::Warning("JSON file was unreadable, returning new PlayerData()");
        return PlayerData("", *allDice->defaultDie);
    }
    return RepairPlayerData(std::move(*record));
}

std::filesystem::path PlayerDataInterface::LockFilepath() const {
    std::filesystem::path lock = DataFilepath();
    // Appending with += adds to the file name itself, so save.json gives save.json.lock; /= would
    // make it a path below the file.
    lock += ".lock";
    return lock;
}

// Waits while another holder has the lock. An empty result means locking failed, and callers carry
// on without it. They keep the result in a local so that the lock lasts for the whole update.
std::optional<FileLock> PlayerDataInterface::LockData() const {
    std::optional<FileLock> lock = FileLock::Acquire(LockFilepath(), FileLock::Wait::UntilFree);
    if (!lock) {
        Log::Warning("Could not lock " + LockFilepath().string() + ": " + SystemReason());
    }
    return lock;
}

// Runs before each write, since Load answers an unreadable file with a fresh record and saving
// that would overwrite what was there. True means the write may go ahead; false stops it, because
// the old content could not be copied.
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
    if (text && PlayerData::FromJson(*text, error)) {
        return true;
    }
    if (!KeepCorruptCopy(fs_, DataFilepath())) {
        return false;
    }
    Log::Warning("Kept the unreadable " + filename + " as " + filename + ".corrupt");
    return true;
}

// Called only with the lock held: without it, a matching file could belong to another process that
// is still writing.
void PlayerDataInterface::RemoveLeftTemporaries() {
    const std::string prefix = filename + ".tmp-";
    std::error_code ec;
    // The error_code forms end the loop on a missing or unreadable folder instead of throwing.
    for (std::filesystem::directory_iterator it(dataFolder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(prefix)) {
            fs_.Remove(it->path());
        }
    }
}

bool PlayerDataInterface::Save(PlayerData playerData) {
    const std::optional<FileLock> lock = LockData();
    if (lock) {
        RemoveLeftTemporaries();
    }
    return SaveLocked(std::move(playerData));
}

// Expects the caller to have dealt with the lock already, so AddDieToPlayer can load and save
// under a single one.
bool PlayerDataInterface::SaveLocked(PlayerData playerData) {
    PlayerData repaired = RepairPlayerData(std::move(playerData));
    if (!KeepUnreadableFile()) {
        Log::Error("PlayerData was not saved: the unreadable " + filename + " could not be kept");
        return false;
    }
    if (!WriteFileAtomic(fs_, DataFilepath(), repaired.ToJson())) {
        Log::Error("PlayerData was not saved");
        return false;
    }
    // Updated only after the write succeeded and before the signal, so listeners find the stored
    // record here and a failed save leaves the previous one.
    e_PlayerData = std::move(repaired);
    m_PlayerDataDidSave.Invoke();
    return true;
}

bool PlayerDataInterface::AddDieToPlayer(const CollectibleDie& dieToAdd) {
    const std::optional<FileLock> lock = LockData();
    if (lock) {
        RemoveLeftTemporaries();
    }
    // Loaded after locking, so a die added by another process in the meantime is counted and not
    // overwritten.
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
        // New dice go to the end, which keeps the collection in the order first won. A quantity
        // raised above six is cut back by the repair in SaveLocked.
        list.emplace_back(dieToAdd.id, 1);
    }
    record.diceCollection = std::move(list);
    return SaveLocked(std::move(record));
}

// Reads the file anew on each call. A die that is not owned gives an empty id and quantity 0.
PlayerCollectedDie PlayerDataInterface::GetPlayerCollectedDie(std::string_view id) {
    const PlayerData record = Load(false);
    for (const PlayerCollectedDie& entry : record.diceCollection) {
        if (entry.dieId == id) {
            return entry;
        }
    }
    return PlayerCollectedDie();
}

// Order matters: the default entry is put first before duplicates are dropped, so a second default
// entry further back is the one that goes. For example, red, default becomes default, red, default
// and then default, red.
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
    // An empty collection is filled without being recorded as a repair.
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
    std::unordered_set<std::string> seenIds;
    for (PlayerCollectedDie entry : collection) {
        // Caps 9 at 6 and leaves the default die's -1 alone. The cap by itself is not reported.
        entry.quantity = std::min(entry.quantity, PlayerCollectedDie::MAX_QUANTITY);
        // The first entry for an id wins and quantities are not added up: 2 followed by 3 stays 2.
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
