/*
 * Compares clips that are made on first use with a reference set made at once, sample by sample. A
 * lazy set knows its names from the start, and asking a clip for its Samples either reads a cache
 * file or synthesizes the clip and writes one. The tests change what lies in the cache folder
 * between two sets: good files, files of another seed or rate, and broken ones. Each new set
 * starts with nothing in memory, which is why a fresh one is built for each step.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio/ClipCache.h"
#include "platform/audio/GameClips.h"
#include "platform/core/Log.h"
#include "support/FileFixtures.h"

namespace sixdice {
namespace {

// The reference and the lazy sets must agree on these and on seed 7, as each of them changes the
// samples.
constexpr int VARIANTS = 2;
constexpr int RATE = 22050;

size_t FilesIn(const std::filesystem::path& folder) {
    // A directory_iterator throws on a missing folder, and the cache folder need not exist before
    // the first clip is written.
    if (!std::filesystem::exists(folder)) {
        return 0;
    }
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

class LazyClipsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { made = new GameClips(GameClips::Synthesize(7, VARIANTS, RATE)); }
    static void TearDownTestSuite() {
        delete made;
        made = nullptr;
    }

    // Every lazy clip has the name and the samples of the clip made at once.
    static void ExpectSameAsMadeAtOnce(const GameClips& lazy) {
        const std::vector<AudioClipPtr> expected = made->AllClips();
        const std::vector<AudioClipPtr> actual = lazy.AllClips();
        // A failed ASSERT leaves only this helper, so the calling test goes on.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i]->name, expected[i]->name);
            EXPECT_EQ(actual[i]->sampleRate, expected[i]->sampleRate);
            // The lazy side must go through Samples(), which does the work; the reference was
            // filled when it was made, so its field can be read directly.
            EXPECT_EQ(actual[i]->Samples(), expected[i]->samples) << actual[i]->name;
        }
    }

    static GameClips* made;
    // Each test has its own fixture object and so its own folder, while the reference set is
    // shared by all of them.
    testing::TempFolder cache{"clips"};
};

GameClips* LazyClipsTest::made = nullptr;

TEST_F(LazyClipsTest, NothingIsMadeUntilPlayedThenTheSameSamplesAndACacheFile) {
    const GameClips lazy = GameClips::Lazy(7, VARIANTS, RATE, cache.Path());
    EXPECT_EQ(FilesIn(cache.Path()), 0u) << "names alone cost no synthesis";
    ExpectSameAsMadeAtOnce(lazy);
    EXPECT_EQ(FilesIn(cache.Path()), made->AllClips().size());

    // A later start reads the files back instead of making the clips again.
    ExpectSameAsMadeAtOnce(GameClips::Lazy(7, VARIANTS, RATE, cache.Path()));
    for (const auto& entry : std::filesystem::directory_iterator(cache.Path())) {
        // Replaces each file with a valid clip that synthesis would not give. If these two samples
        // come back, they were read from the file.
        WriteCachedClip(entry.path(), RATE, {0.5f, -0.25f});
    }
    const GameClips fromCache = GameClips::Lazy(7, VARIANTS, RATE, cache.Path());
    for (const AudioClipPtr& clip : fromCache.AllClips()) {
        EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, -0.25f})) << clip->name;
    }
}

TEST_F(LazyClipsTest, ACacheOfAnotherSeedOrRateIsNotReadBack) {
    // Fills the folder with clips of the same names but seed 8, so a cache that went by name alone
    // would return the wrong samples below.
    const GameClips otherSeed = GameClips::Lazy(8, VARIANTS, RATE, cache.Path());
    for (const AudioClipPtr& clip : otherSeed.AllClips()) {
        clip->Samples();
    }
    const GameClips otherRate = GameClips::Lazy(7, VARIANTS, 11025, cache.Path());
    otherRate.AllClips().front()->Samples();
    ExpectSameAsMadeAtOnce(GameClips::Lazy(7, VARIANTS, RATE, cache.Path()));
}

TEST_F(LazyClipsTest, ABrokenCacheFileIsLoggedAndMadeAgain) {
    ExpectSameAsMadeAtOnce(GameClips::Lazy(7, VARIANTS, RATE, cache.Path()));
    int broken = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache.Path())) {
        // Counts from 1, so odd files become text that is no clip at all and even ones lose their
        // second half. Afterwards broken holds the number of files, and one warning is expected
        // for each.
        if (++broken % 2 == 0) {
            std::filesystem::resize_file(entry.path(), std::filesystem::file_size(entry.path()) / 2);
        } else {
            std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "garbage";
        }
    }
    LogCapture log;
    ExpectSameAsMadeAtOnce(GameClips::Lazy(7, VARIANTS, RATE, cache.Path()));
    EXPECT_EQ(log.Count(LogLevel::Warning), broken);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is broken"));

    log.Clear();
    ExpectSameAsMadeAtOnce(GameClips::Lazy(7, VARIANTS, RATE, cache.Path()));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "the files were written anew";
}

TEST_F(LazyClipsTest, AWorkerMakesThemWhileTheGameAsksForThemToo) {
    // No cache folder is given here, so the samples can only come from synthesis. The worker and
    // this thread may reach a clip in either order, and neither may see one half made.
    GameClips lazy = GameClips::Lazy(7, VARIANTS, RATE);
    lazy.PrepareInBackground();
    ExpectSameAsMadeAtOnce(lazy);
}

}  // namespace
}  // namespace sixdice
