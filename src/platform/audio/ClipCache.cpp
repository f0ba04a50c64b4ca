#include "platform/audio/ClipCache.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/core/Log.h"

namespace sixdice {

namespace {

// Magic, then the sample rate and the sample count as 32-bit numbers, then the float samples, all in
// the machine's byte order: the cache never leaves the device.
constexpr std::array<char, 8> MAGIC{'S', 'D', 'C', 'L', 'I', 'P', '1', '\n'};
// A made clip is a few seconds; anything longer is not one of ours.
constexpr std::uint32_t MAX_SAMPLES = 48000u * 30u;

}  // namespace

std::optional<std::vector<float>> ReadCachedClip(const std::filesystem::path& file, int sampleRate) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::array<char, 8> magic{};
    std::uint32_t rate = 0;
    std::uint32_t count = 0;
    in.read(magic.data(), magic.size());
    in.read(reinterpret_cast<char*>(&rate), sizeof rate);
    in.read(reinterpret_cast<char*>(&count), sizeof count);
    if (!in || magic != MAGIC || count > MAX_SAMPLES) {
        Log::Warning("Audio: the cached clip " + file.string() + " is broken; making it again");
        return std::nullopt;
    }
    if (rate != static_cast<std::uint32_t>(sampleRate)) {
        return std::nullopt;
    }
    std::vector<float> samples(count);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(count * sizeof(float)));
    if (!in || in.peek() != std::char_traits<char>::eof()) {
        Log::Warning("Audio: the cached clip " + file.string() + " is broken; making it again");
        return std::nullopt;
    }
    for (float& s : samples) {
        if (!std::isfinite(s)) {
            s = 0.0f;
        }
    }
    return samples;
}

void WriteCachedClip(const std::filesystem::path& file, int sampleRate, const std::vector<float>& samples) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // Written aside and renamed, so a reader never sees half a file.
    const std::filesystem::path partial = file.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        const auto rate = static_cast<std::uint32_t>(sampleRate);
        const auto count = static_cast<std::uint32_t>(samples.size());
        out.write(MAGIC.data(), MAGIC.size());
        out.write(reinterpret_cast<const char*>(&rate), sizeof rate);
        out.write(reinterpret_cast<const char*>(&count), sizeof count);
        out.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(float)));
        if (!out) {
            Log::Warning("Audio: cannot cache a clip in " + file.parent_path().string());
            std::filesystem::remove(partial, error);
            return;
        }
    }
    std::filesystem::rename(partial, file, error);
    if (error) {
        Log::Warning("Audio: cannot cache a clip in " + file.parent_path().string() + ": " + error.message());
        std::filesystem::remove(partial, error);
    }
}

}  // namespace sixdice
