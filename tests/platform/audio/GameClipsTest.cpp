/*
 * Checks the synthesized sound clips by measuring their samples, and the WAV encoder by reading
 * its bytes. Most tests share one set made with seed 7, which they only read, so the synthesis
 * runs once for the suite. Peak, Mean and Rms turn a clip into a single number that can be held
 * against a limit or another clip. The remaining tests make their own input, for bad settings and
 * for the file format.
 */
#include "platform/audio/GameClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"

namespace sixdice {
namespace {

float Peak(const AudioClip& clip) {
    float peak = 0.0f;
    for (const float s : clip.samples) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

// The start value 0.0 makes the sum a double; with 0.0f it would round at each sample. The clip
// needs at least one sample, or this divides zero by zero.
double Mean(const AudioClip& clip) {
    return std::accumulate(clip.samples.begin(), clip.samples.end(), 0.0) /
           static_cast<double>(clip.samples.size());
}

// Loudness over the whole clip: {0.5, -0.5} gives 0.5 here, though its mean is 0. It needs at
// least one sample, like Mean.
double Rms(const AudioClip& clip) {
    double sum = 0.0;
    for (const float s : clip.samples) {
        sum += static_cast<double>(s) * s;
    }
    return std::sqrt(sum / static_cast<double>(clip.samples.size()));
}

class GameClipsTest : public ::testing::Test {
protected:
    // Tests must not change this set, since those that run later in the suite see the same clips.
    static void SetUpTestSuite() { clips = new GameClips(GameClips::Synthesize(7)); }
    static void TearDownTestSuite() {
        delete clips;
        clips = nullptr;
    }
    static GameClips* clips;
};

GameClips* GameClipsTest::clips = nullptr;

// Authored data and the audio controller name these; renaming one is a breaking change.
TEST_F(GameClipsTest, EveryNamedSoundExistsWithSeveralVariants) {
    const std::vector<std::string> expected = {
        "dieHit.soft", "dieHit.medium", "dieHit.hard", "diceThrow",  "dicePickup",
        "select",      "deselect",      "bust",        "plankThrow", "paper.show",
        "paper.hide",  "tap",           "victory",     "defeat",     "menuDie.hop",
    };
    std::vector<std::string> names;
    for (const std::string_view name : GameClips::FamilyNames()) {
        names.emplace_back(name);
    }
    // The order counts as well as the names, as two vectors are compared.
    EXPECT_EQ(names, expected);
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const auto& variants = clips->Variants(name);
        ASSERT_EQ(variants.size(), static_cast<size_t>(GameClips::DEFAULT_VARIANTS));
        for (size_t v = 0; v < variants.size(); ++v) {
            // Variants are numbered from zero, so the third bust is "bust#2".
            EXPECT_EQ(variants[v]->name, name + "#" + std::to_string(v));
        }
    }
    EXPECT_EQ(clips->AllClips().size(), expected.size() * GameClips::DEFAULT_VARIANTS);
}

TEST_F(GameClipsTest, EveryClipIsPlayableSound) {
    for (const AudioClipPtr& clip : clips->AllClips()) {
        SCOPED_TRACE(clip->name);
        EXPECT_EQ(clip->sampleRate, GameClips::DEFAULT_SAMPLE_RATE);
        EXPECT_GT(clip->Duration(), 0.05f);
        EXPECT_LT(clip->Duration(), 2.5f);
        // This has to be checked apart from the peak: std::max keeps the old peak when it is
        // compared with NaN, so Peak would pass over such a sample.
        EXPECT_TRUE(std::all_of(clip->samples.begin(), clip->samples.end(),
                                [](float s) { return std::isfinite(s); }));
        const float peak = Peak(*clip);
        EXPECT_GT(peak, 0.3f);
        // Staying below full scale leaves no sample for the encoder to clamp.
        EXPECT_LT(peak, 1.0f);
        // A mean far from zero would be a constant offset, which wastes range and can click when
        // the clip starts or stops.
        EXPECT_LT(std::abs(Mean(*clip)), 2e-3);
        // Both ends are quiet, so starting or cutting a clip never clicks.
        EXPECT_LT(std::abs(clip->samples.front()), 1e-3f);
        EXPECT_LT(std::abs(clip->samples.back()), 1e-3f);
    }
}

TEST_F(GameClipsTest, VariantsOfAFamilyDiffer) {
    for (const ClipFamily& family : clips->Families()) {
        SCOPED_TRACE(family.name);
        for (size_t a = 0; a < family.variants.size(); ++a) {
            // Starting at a + 1 compares each pair once and never a clip with itself; three
            // variants give 0-1, 0-2 and 1-2.
            for (size_t b = a + 1; b < family.variants.size(); ++b) {
                EXPECT_NE(family.variants[a]->samples, family.variants[b]->samples) << a << " and " << b;
            }
        }
    }
}

TEST_F(GameClipsTest, SameSeedSameSamplesOtherSeedOtherSamples) {
    const GameClips again = GameClips::Synthesize(7);
    const GameClips other = GameClips::Synthesize(8);
    const auto mine = clips->AllClips();
    const auto same = again.AllClips();
    const auto different = other.AllClips();
    ASSERT_EQ(mine.size(), same.size());
    ASSERT_EQ(mine.size(), different.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        SCOPED_TRACE(mine[i]->name);
        EXPECT_EQ(mine[i]->samples, same[i]->samples);
        EXPECT_NE(mine[i]->samples, different[i]->samples);
    }
    // A variant made alone must equal the one from the full set, so its samples may depend on
    // family, index and seed but not on what was made before it.
    const AudioClip single = GameClips::SynthesizeVariant("bust", 2, 7);
    EXPECT_EQ(single.samples, clips->Variants("bust")[2]->samples);
}

TEST_F(GameClipsTest, HarderDieHitsAreLouder) {
    // Sums over all variants, so one quiet variant does not decide the result. The sums can be
    // compared because each family has the same number of variants.
    auto loudness = [&](std::string_view family) {
        double sum = 0.0;
        for (const AudioClipPtr& clip : clips->Variants(family)) {
            sum += Rms(*clip);
        }
        return sum;
    };
    EXPECT_LT(loudness(clip_names::DIE_HIT_SOFT), loudness(clip_names::DIE_HIT_MEDIUM));
    EXPECT_LT(loudness(clip_names::DIE_HIT_MEDIUM), loudness(clip_names::DIE_HIT_HARD));
}

TEST(GameClipsInputTest, UnknownNamesAndBadSettingsAreLoggedWithSafeDefaults) {
    LogCapture log;
    // Zero variants becomes one, and a rate of 12 becomes the default rate; each is logged as an
    // error of its own.
    const GameClips clips = GameClips::Synthesize(1, 0, 12);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "variants"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sample rate"));
    EXPECT_EQ(clips.Variants(clip_names::TAP).size(), 1u);
    EXPECT_EQ(clips.Variants(clip_names::TAP).front()->sampleRate, GameClips::DEFAULT_SAMPLE_RATE);

    log.Clear();
    // An unknown name gives an empty list, so callers must check before they take the first
    // variant.
    EXPECT_TRUE(clips.Variants("doorbell").empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "doorbell"));
    EXPECT_TRUE(GameClips::SynthesizeVariant("doorbell", 0, 1).samples.empty());
}

TEST(WavFileTest, EncodesSixteenBitMonoPcm) {
    AudioClip clip;
    clip.sampleRate = 22050;
    clip.samples = {0.0f, 1.0f, -1.0f, 2.0f, 0.5f};
    const std::string wav = EncodeWav(clip);
    // A header of 44 bytes, then five samples of two bytes each.
    ASSERT_EQ(wav.size(), 44u + 10u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.substr(36, 4), "data");
    // Reads two bytes, low one first: 0x22 and 0x56 give 0x5622, which is 22050. The cast to
    // unsigned char is needed because a plain char may be signed, and a byte of 0x80 or more would
    // then turn negative.
    auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(wav[at])) |
               (static_cast<unsigned>(static_cast<unsigned char>(wav[at + 1])) << 8);
    };
    EXPECT_EQ(u16(22), 1u);                     // mono
    EXPECT_EQ(u16(24), 22050u);                 // low half of the rate
    EXPECT_EQ(u16(44 + 2), 32767u);             // +1
    // The sample is -32767, seen as unsigned: 65536 - 32767 = 32769. Full scale is thus the same
    // in both directions.
    EXPECT_EQ(u16(44 + 4), 0x10000u - 32767u);  // -1
    EXPECT_EQ(u16(44 + 6), 32767u);             // out of range is clamped
}

}  // namespace
}  // namespace sixdice
