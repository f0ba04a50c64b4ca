#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace sixdice {

// Made clips kept as files, so a later start reads them instead of making them again. A file that is
// missing, cut short or of another sample rate reads as nothing (a broken one is logged).
std::optional<std::vector<float>> ReadCachedClip(const std::filesystem::path& file, int sampleRate);
// Best effort: a cache that cannot be written is logged and the clip is made again next time.
void WriteCachedClip(const std::filesystem::path& file, int sampleRate, const std::vector<float>& samples);

}  // namespace sixdice
