#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/DataAsset.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Signal.h"
#include "progression/PlayerData.h"

namespace sixdice {

class AnalyticsService;
class CollectibleDie;
class DiceCollection;

// The one gateway to the player data file. No cache: every Load reads the file again and every
// change is load, modify, save.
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

    std::filesystem::path DataFilepath() const { return dataFolder_ / filename; }
    bool FileExists() const;
    void DeleteFile();
    // The computer opponent's record is built in memory and never touches the file.
    PlayerData Load(bool aiPlayer);
    // Repairs and writes atomically; false (and logged) when the file could not be replaced, in
    // which case the previous file is intact and m_PlayerDataDidSave is not raised.
    bool Save(PlayerData playerData);
    // Load, change, save under the data file's lock, so another process saving meanwhile loses
    // nothing. False when the collection could not be saved.
    bool AddDieToPlayer(const CollectibleDie& dieToAdd);
    // The first entry with that id in the file's record; (no id, 0) when there is none.
    PlayerCollectedDie GetPlayerCollectedDie(std::string_view id);
    PlayerData RepairPlayerData(PlayerData playerData);

private:
    std::filesystem::path LockFilepath() const;
    // Null (and logged) when the lock file cannot be opened; the save is then tried unguarded.
    std::optional<FileLock> LockData() const;
    bool SaveLocked(PlayerData playerData);
    // Under the lock every temporary file of the data file is a dead writer's: removed.
    void RemoveLeftTemporaries();
    // Before an unreadable file is replaced, it is kept as "<file>.corrupt" so a collection can be
    // recovered by hand. False when it is unreadable and could not be kept.
    bool KeepUnreadableFile();

    AnalyticsService& analytics_;
    FileSystem& fs_;
    std::filesystem::path dataFolder_;
};

}  // namespace sixdice
