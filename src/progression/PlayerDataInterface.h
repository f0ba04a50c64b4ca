#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/DataAsset.h"
#include "platform/core/FileSystem.h"
#include "platform/core/SaveFailure.h"
#include "platform/core/Signal.h"
#include "progression/PlayerData.h"

namespace sixdice {

class AnalyticsService;
class CollectibleDie;
class DiceCollection;

// The one gateway to the player data file. No cache: every Load reads the file again, and every
// change is load, modify, save under the file's lock (Update), so a change made here never writes
// over what another copy of the game saved meanwhile.
class PlayerDataInterface : public DataAsset {
public:
    static constexpr std::string_view DEFAULT_FILENAME = "PlayerData.json";
    // Far above any record the catalogue allows; a bigger file is not read.
    static constexpr std::uintmax_t MAX_FILE_BYTES = 1 << 20;

    PlayerDataInterface(const DiceCollection& catalogue, AnalyticsService& analytics, FileSystem& fs,
                        std::filesystem::path dataFolder);

    std::string filename{DEFAULT_FILENAME};
    const DiceCollection* allDice;
    Signal<> m_PlayerDataDidSave;
    PlayerData e_PlayerData;  // the record as last saved
    // Raised for every save that did not reach the disk.
    Signal<const SaveFailure&> m_SaveDidFail;

    std::filesystem::path DataFilepath() const { return dataFolder_ / filename; }
    bool FileExists() const;
    void DeleteFile();
    // The computer opponent's record is built in memory and never touches the file.
    PlayerData Load(bool aiPlayer);
    // Replaces the whole record with this one, repaired, atomically and under the file's lock. For a
    // change of the record as it is on disk, use Update. False (logged, m_SaveDidFail raised) when
    // the file could not be replaced, in which case the previous file is intact and
    // m_PlayerDataDidSave is not raised.
    bool Save(PlayerData playerData);
    // Under the file's lock: loads the record as it is on disk now, lets `change` edit it, and saves
    // it. False as for Save.
    bool Update(const std::function<void(PlayerData&)>& change);
    // An Update that adds one die. False when the collection could not be saved.
    bool AddDieToPlayer(const CollectibleDie& dieToAdd);
    int FailedSaves() const { return failedSaves_; }
    // The first entry with that id in the file's record; (no id, 0) when there is none.
    PlayerCollectedDie GetPlayerCollectedDie(std::string_view id);
    PlayerData RepairPlayerData(PlayerData playerData);

private:
    // Under the file's lock, writes the record `makeRecord` makes (it may load the file); then, the
    // lock let go, raises m_PlayerDataDidSave, or logs, counts and raises m_SaveDidFail.
    bool UnderLock(const std::function<PlayerData()>& makeRecord);
    // Nothing, with errno and `why` saying what failed, when the record could not be written.
    std::optional<PlayerData> WriteRepaired(PlayerData playerData, std::string& why);
    // Before a file that could not be read whole is replaced, it is kept as "<file>.corrupt" so a
    // collection can be recovered by hand. False when it could not be kept.
    bool KeepUnreadableFile();

    AnalyticsService& analytics_;
    FileSystem& fs_;
    std::filesystem::path dataFolder_;
    int failedSaves_ = 0;
};

}  // namespace sixdice
