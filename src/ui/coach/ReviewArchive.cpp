/*
 * Stores games as one text file each, numbered so that sorting the names sorts the games by age.
 * Keep writes the new file before it trims the oldest, and Load reads from the newest back. Both
 * list the folder afresh through Files, so no state is held between calls but the folder itself.
 */
#include "ui/coach/ReviewArchive.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/core/DataFolder.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

namespace sixdice {

namespace {
constexpr const char* EXTENSION = ".sdrec";
// Padding to a fixed width makes the order of the names match the numbers; unpadded, "10" would
// sort before "9".
constexpr std::size_t NAME_DIGITS = 16;
// A game's record is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t MAX_RECORD_BYTES = 1 << 20;
}  // namespace

ReviewArchive::ReviewArchive(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path ReviewArchive::Folder() const {
    return folder_.empty() ? DataFolder::Path() / FOLDER : folder_;
}

// Oldest first: the names are the games' numbers, zero-padded.
std::vector<std::filesystem::path> ReviewArchive::Files() const {
    // The error_code forms do not throw, so a folder that does not exist yet gives an empty list.
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(Folder(), error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == EXTENSION) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool ReviewArchive::Keep(const GameRecord& record) {
    FileSystem& fs = FileSystem::Disk();
    const std::filesystem::path folder = Folder();
    // Numbered one past the newest, so names sort as the games ended.
    const std::vector<std::filesystem::path> existing = Files();
    // A newest file named 0000000000000041 gives 42. A stem that does not start with a digit
    // leaves newest at 0, so counting starts at 1 and the loop below steps past names already
    // taken.
    std::uint64_t number = 1;
    if (!existing.empty()) {
        std::uint64_t newest = 0;
        const std::string stem = existing.back().stem().string();
        std::from_chars(stem.data(), stem.data() + stem.size(), newest);
        number = newest + 1;
    }
    std::filesystem::path file;
    do {
        std::string name = std::to_string(number++);
        // 42 gets 14 zeros in front. The min keeps the unsigned subtraction from wrapping once a
        // number has more than 16 digits.
        name.insert(0, NAME_DIGITS - std::min(NAME_DIGITS, name.size()), '0');
        file = folder / (name + EXTENSION);
    } while (fs.Exists(file));
    if (!fs.CreateDirectories(folder) || !WriteFileAtomic(fs, file, record.ToText())) {
        Log::Warning("Cannot keep the game's record in " + folder.string() + "; it has no review later");
        return false;
    }
    // Listed again so the new file counts. Adding LIMIT on the left avoids an unsigned wrap when
    // there are few files: 21 files lose files[0], 20 lose none.
    std::vector<std::filesystem::path> files = Files();
    for (std::size_t i = 0; i + LIMIT < files.size(); ++i) {
        fs.Remove(files[i]);
    }
    return true;
}

std::vector<GameRecord> ReviewArchive::Load() const {
    std::vector<GameRecord> records;
    std::vector<std::filesystem::path> files = Files();
    std::reverse(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        // Counts records that were read, not files tried, so a skipped file does not use up a
        // place.
        if (records.size() == LIMIT) {
            break;
        }
        const std::optional<std::string> text = FileSystem::Disk().ReadFile(file, MAX_RECORD_BYTES);
        std::optional<GameRecord> record = text ? GameRecord::FromText(*text) : std::nullopt;
        if (!record) {
            Log::Error("Skipping the game record " + file.string());
            continue;
        }
        records.push_back(std::move(*record));
    }
    return records;
}

}  // namespace sixdice
