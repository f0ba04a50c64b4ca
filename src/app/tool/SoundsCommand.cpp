/*
 * Writes the game's synthesised sounds to disk as WAV files and reports, as one JSON object, which
 * files it wrote and how long each clip lasts. The clips come from one seeded synthesis, and the
 * runner creates the target directory before the first write.
 */
#include "app/tool/SoundsCommand.h"

#include "app/common/CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/GameClips.h"
#include "platform/audio/WavFile.h"
#include "platform/core/FileSystem.h"

namespace sixdice::tool {

namespace {

int RunSounds(const std::filesystem::path& directory, std::uint64_t seed) {
    FileSystem& disk = FileSystem::Disk();
    if (!disk.CreateDirectories(directory)) {
        std::fprintf(stderr, "sounds: cannot create %s\n", directory.c_str());
        return EXIT_USAGE;
    }
    nlohmann::json written = nlohmann::json::array();
    for (const AudioClipPtr& clip : GameClips::Synthesize(seed).AllClips()) {
        const std::filesystem::path path = directory / (clip->name + ".wav");
        // Only a clip whose write succeeded is listed, so the output does not name a file that
        // failed.
        if (WriteFileAtomic(disk, path, EncodeWav(*clip))) {
            written.push_back({{"file", path.string()}, {"seconds", clip->Duration()}});
        }
    }
    std::printf("%s\n", nlohmann::json{{"seed", seed}, {"clips", written}}.dump().c_str());
    return EXIT_OK;
}

}  // namespace

CommandRunner AddSoundsCommand(CLI::App& command) {
    auto directory = std::make_shared<std::string>();
    // Stays 0 when SEED is left out, so the default run uses one fixed seed.
    auto seed = std::make_shared<std::uint64_t>(0);
    command.add_option("DIR", *directory, "where the WAV files go")->required()->check(NON_EMPTY);
    command.add_option("SEED", *seed, "the seed of the synthesis");
    return [directory, seed] { return RunSounds(*directory, *seed); };
}

}  // namespace sixdice::tool
