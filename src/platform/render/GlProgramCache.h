#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sixdice::render {

// A linked program as the GL driver hands it out (glGetProgramBinary), to give back on a later start.
struct ProgramBinary {
    std::uint32_t format = 0;
    std::string data;
};

// Linked programs kept in a folder, one file each, under a key of the driver and the shader sources:
// a new driver or changed sources miss the cache instead of loading a program that no longer fits.
class GlProgramCache {
public:
    // `driver` names the GL implementation (vendor, renderer and version strings).
    GlProgramCache(std::filesystem::path folder, std::string driver);

    // Nothing when there is no entry; a file that is not a whole entry is logged as broken, removed,
    // and also gives nothing.
    std::optional<ProgramBinary> Load(std::string_view name, std::string_view vertexSource,
                                      std::string_view fragmentSource) const;
    // Logs and returns false when the entry cannot be written.
    bool Store(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
               const ProgramBinary& binary) const;
    // Drops an entry the driver refused, so the program is compiled and stored afresh.
    void Forget(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) const;

    std::filesystem::path FileFor(std::string_view name, std::string_view vertexSource,
                                  std::string_view fragmentSource) const;

private:
    std::filesystem::path folder_;
    std::string driver_;
};

}  // namespace sixdice::render
