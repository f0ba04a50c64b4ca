#pragma once

#include <filesystem>
#include <vector>

#include "rules/GameRecord.h"

namespace sixdice {

// The records of the last games played on this device, kept in the data folder for their reviews:
// one file each, the oldest going once there are more than LIMIT.
class ReviewArchive {
public:
    static constexpr std::size_t LIMIT = 20;
    static constexpr const char* FOLDER = "reviews";

    // Null: the data folder's.
    explicit ReviewArchive(std::filesystem::path folder = {});

    // False, with a logged warning, when the file cannot be written.
    bool Keep(const GameRecord& record);
    // Newest first; a file that is not a sound record is skipped with a logged error.
    std::vector<GameRecord> Load() const;

private:
    std::filesystem::path Folder() const;
    std::vector<std::filesystem::path> Files() const;

    std::filesystem::path folder_;
};

}  // namespace sixdice
