/*
 * Exercises the on-disk cache of linked shader programs without a graphics context, since sources,
 * driver text and program bytes are plain data to it. Tests store an entry, then load it under the
 * same or a changed key, or after damaging its file. A failed load gives an empty result, which
 * tells the caller to compile. The fixture gives each test its own folder and removes it before
 * and after.
 */
#include "platform/render/GlProgramCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace sixdice::render {
namespace {

constexpr const char* VERTEX = "void main() { gl_Position = vec4(0.0); }";
constexpr const char* FRAGMENT = "void main() {}";

class GlProgramCacheTest : public ::testing::Test {
protected:
    // The members are already built when this runs, so the cache meets a missing folder and Store
    // has to create it. It also clears what an aborted run may have left.
    GlProgramCacheTest() { std::filesystem::remove_all(folder); }
    ~GlProgramCacheTest() override { std::filesystem::remove_all(folder); }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // The process id and test name keep tests that run at the same time out of each other's files.
    // It is static because it supplies a member's initial value.
    static std::filesystem::path FreshFolder() {
        return std::filesystem::temp_directory_path() /
               ("sixdice-program-cache-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Has to be declared before the cache, whose initialiser reads it.
    const std::filesystem::path folder = FreshFolder();
    GlProgramCache cache{folder, "Mesa\nllvmpipe\nOpenGL ES 3.2\n"};
    // The explicit length of 14 keeps the zero byte and the text after it; without it the string
    // would end after "linked". Program binaries may contain zeros, so they must survive the file.
    const ProgramBinary binary{0x8740, std::string("linked\0program", 14)};
};

TEST_F(GlProgramCacheTest, KeepsAProgramForTheSameDriverAndSourcesOnly) {
    EXPECT_FALSE(cache.Load("lit", VERTEX, FRAGMENT)) << "nothing kept yet";
    ASSERT_TRUE(cache.Store("lit", VERTEX, FRAGMENT, binary));
    const auto loaded = cache.Load("lit", VERTEX, FRAGMENT);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->format, binary.format);
    EXPECT_EQ(loaded->data, binary.data);

    // Shares the folder and differs in one digit of the driver text, so a miss shows that the
    // driver is part of the key.
    const GlProgramCache otherDriver(folder, "Mesa\nllvmpipe\nOpenGL ES 3.1\n");
    EXPECT_FALSE(otherDriver.Load("lit", VERTEX, FRAGMENT));
    // One extra space in the source is enough to miss.
    EXPECT_FALSE(cache.Load("lit", VERTEX, "void main() { }"));
    EXPECT_FALSE(cache.Load("ui", VERTEX, FRAGMENT));

    cache.Forget("lit", VERTEX, FRAGMENT);
    EXPECT_FALSE(cache.Load("lit", VERTEX, FRAGMENT));
}

// Whatever is in the file, a broken entry is reported, removed, and the program compiled instead.
TEST_F(GlProgramCacheTest, ABrokenFileIsLoggedRemovedAndGivesNothing) {
    ASSERT_TRUE(cache.Store("lit", VERTEX, FRAGMENT, binary));
    const std::filesystem::path file = cache.FileFor("lit", VERTEX, FRAGMENT);
    const std::string whole = Read(file);
    const std::vector<std::pair<std::string, std::function<std::string()>>> breakages{
        {"empty", [] { return std::string(); }},
        {"another file's start", [] { return std::string("{\"playDice\":[1,2]}"); }},
        {"cut short in the header", [&] { return whole.substr(0, 25); }},
        {"cut short in the program", [&] { return whole.substr(0, whole.size() - 3); }},
        {"a flipped byte",
         [&] {
             std::string bytes = whole;
             // The length stays the same, so this damage can be noticed only by checking the
             // content.
             bytes[bytes.size() - 2] ^= 0x20;
             return bytes;
         }},
        {"bytes after the program", [&] { return whole + "xyz"; }},
    };
    for (const auto& [what, bytes] : breakages) {
        SCOPED_TRACE(what);
        // The load in the previous round removed the file, so each round writes it anew.
        Write(file, bytes());
        // A fresh capture per round makes each kind of damage produce its own error, not pass on
        // an earlier one.
        LogCapture log;
        EXPECT_FALSE(cache.Load("lit", VERTEX, FRAGMENT));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "is broken; compiling shader lit again"));
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(GlProgramCacheTest, AFolderThatCannotBeMadeKeepsNothingAndSaysSo) {
    std::filesystem::create_directories(folder);
    // A regular file in the place of a parent folder makes creation fail whatever permissions the
    // test runs with.
    Write(folder / "file", "not a folder");
    const GlProgramCache blocked(folder / "file" / "cache", "Mesa\n");
    LogCapture log;
    EXPECT_FALSE(blocked.Store("lit", VERTEX, FRAGMENT, binary));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot make the shader cache folder"));
    EXPECT_FALSE(blocked.Load("lit", VERTEX, FRAGMENT));
}

}  // namespace
}  // namespace sixdice::render
