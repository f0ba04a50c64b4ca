/*
 * Stores linked GL programs as files and gives them back only when they are whole. FileFor turns
 * the name, driver and both sources into a path, so Forget and Load reach what Store wrote only
 * when given the same arguments. Store writes magic text, format, length, checksum and data, and
 * Parse reads them in that order, so the two must change together.
 */
#include "platform/render/GlProgramCache.h"

#include <cstdio>
#include <cstring>

#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"

namespace sixdice::render {

namespace {

// These 21 bytes, the 4-byte format and two 8-byte numbers make a 41-byte header, so a 1000-byte
// binary gives a 1041-byte file. A new entry layout needs a new text here, so that Parse turns
// older files away.
constexpr std::string_view MAGIC = "SIXDICE-GL-PROGRAM-1\n";
// A driver's program is a few hundred kilobytes at most; anything far larger is not one of ours.
constexpr std::uintmax_t MAX_FILE_BYTES = 64u << 20;

// FNV-1a, 64 bits.
std::uint64_t Hash(std::uint64_t value, std::string_view bytes) {
    for (const char c : bytes) {
        value = (value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return value;
}

constexpr std::uint64_t HASH_START = 14695981039346656037ull;

// Bytes go out in the machine's own order, and Take reads them the same way.
template <class T>
void Append(std::string& out, T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

// When too few bytes are left, both in and value stay as they were.
template <class T>
bool Take(std::string_view& in, T& value) {
    if (in.size() < sizeof value) {
        return false;
    }
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return true;
}

// The binary in an entry's bytes, or nothing when they are not a whole entry.
std::optional<ProgramBinary> Parse(std::string_view in) {
    if (in.substr(0, MAGIC.size()) != MAGIC) {
        return std::nullopt;
    }
    in.remove_prefix(MAGIC.size());
    ProgramBinary binary;
    std::uint64_t length = 0;
    std::uint64_t checksum = 0;
    // Comparing length with what remains catches a cut-off file or extra bytes at the end before
    // the checksum is computed.
    if (!Take(in, binary.format) || !Take(in, length) || !Take(in, checksum) || length != in.size() ||
        Hash(HASH_START, in) != checksum) {
        return std::nullopt;
    }
    binary.data.assign(in);
    return binary;
}

}  // namespace

GlProgramCache::GlProgramCache(std::filesystem::path folder, std::string driver)
    : folder_(std::move(folder)), driver_(std::move(driver)) {}

std::filesystem::path GlProgramCache::FileFor(std::string_view name, std::string_view vertexSource,
                                              std::string_view fragmentSource) const {
    std::uint64_t key = HASH_START;
    for (const std::string_view part : {std::string_view(driver_), vertexSource, fragmentSource}) {
        // A zero byte closes each part, so text moved from the end of one source to the start of
        // the next changes what is hashed. The length is spelled out because a view made from the
        // bare literal would stop at the zero and add nothing.
        key = Hash(Hash(key, part), std::string_view("\0", 1));
    }
    // 16 hex digits and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    return folder_ / (std::string(name) + "-" + hex + ".glprogram");
}

std::optional<ProgramBinary> GlProgramCache::Load(std::string_view name, std::string_view vertexSource,
                                                  std::string_view fragmentSource) const {
    FileSystem& fs = FileSystem::Disk();
    const std::filesystem::path file = FileFor(name, vertexSource, fragmentSource);
    if (!fs.Exists(file)) {
        return std::nullopt;
    }
    const std::optional<std::string> bytes = fs.ReadFile(file, MAX_FILE_BYTES);
    std::optional<ProgramBinary> binary = bytes ? Parse(*bytes) : std::nullopt;
    // An unreadable file and one that Parse rejects are treated alike; once it is removed, the
    // next look-up is an ordinary miss.
    if (!binary) {
        Log::Error("Renderer: the cached shader file " + file.string() + " is broken; compiling shader " +
                   std::string(name) + " again");
        fs.Remove(file);
    }
    return binary;
}

bool GlProgramCache::Store(std::string_view name, std::string_view vertexSource,
                           std::string_view fragmentSource, const ProgramBinary& binary) const {
    FileSystem& fs = FileSystem::Disk();
    if (!fs.CreateDirectories(folder_)) {
        Log::Warning("Renderer: cannot make the shader cache folder " + folder_.string() + " (" +
                     SystemReason() + ")");
        return false;
    }
    std::string bytes(MAGIC);
    Append(bytes, binary.format);
    Append(bytes, static_cast<std::uint64_t>(binary.data.size()));
    Append(bytes, Hash(HASH_START, binary.data));
    bytes += binary.data;
    return WriteFileAtomic(fs, FileFor(name, vertexSource, fragmentSource), bytes);
}

void GlProgramCache::Forget(std::string_view name, std::string_view vertexSource,
                            std::string_view fragmentSource) const {
    FileSystem::Disk().Remove(FileFor(name, vertexSource, fragmentSource));
}

}  // namespace sixdice::render
