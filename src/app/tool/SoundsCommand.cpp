#include "app/tool/SoundsCommand.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/GameClips.h"
#include "platform/audio/WavFile.h"
#include "platform/core/FileSystem.h"

namespace sixdice::tool {

int RunSounds(CommandArgs args) {
    std::uint64_t seed = 0;
    if (args.empty() || args.size() > 2 ||
        (args.size() == 2 &&
         std::from_chars(args[1].data(), args[1].data() + args[1].size(), seed).ec != std::errc())) {
        std::fprintf(stderr, "usage: sixdice-tool sounds DIR [SEED]\n");
        return EXIT_USAGE;
    }
    const std::filesystem::path directory(args[0]);
    FileSystem& disk = FileSystem::Disk();
    if (!disk.CreateDirectories(directory)) {
        std::fprintf(stderr, "sounds: cannot create %s\n", directory.c_str());
        return EXIT_USAGE;
    }
    nlohmann::json written = nlohmann::json::array();
    for (const AudioClipPtr& clip : GameClips::Synthesize(seed).AllClips()) {
        const std::filesystem::path path = directory / (clip->name + ".wav");
        if (WriteFileAtomic(disk, path, EncodeWav(*clip))) {
            written.push_back({{"file", path.string()}, {"seconds", clip->Duration()}});
        }
    }
    std::printf("%s\n", nlohmann::json{{"seed", seed}, {"clips", written}}.dump().c_str());
    return EXIT_OK;
}

}  // namespace sixdice::tool
