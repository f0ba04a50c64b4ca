#include "platform/audio/MixHeadroom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/audio/GameClips.h"

namespace sixdice {
namespace {

TEST(MixHeadroomTest, EachClipStartsBelowItsVolumeAndQuieterTheMoreAreSounding) {
    struct Case {
        float volume;
        int sounding;
        float gain;
    };
    const Case cases[] = {
        {1.0f, 0, MixHeadroom::HEADROOM},
        {1.0f, 3, MixHeadroom::HEADROOM / 2.0f},
        {0.5f, 0, MixHeadroom::HEADROOM * 0.5f},
        {2.0f, 0, MixHeadroom::HEADROOM},
        {-1.0f, 0, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},
        {1.0f, -4, MixHeadroom::HEADROOM},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(MixHeadroom::Gain(c.volume, c.sounding), c.gain) << c.volume << " " << c.sounding;
    }
}

// A throw's worst burst at full volume: the hardest hits of all six dice and the throw sound
// starting within a few milliseconds, mixed as the mixer adds them.
TEST(MixHeadroomTest, TheGamesOwnLoudestClipsStartedTogetherStayBelowFullScale) {
    const GameClips clips = GameClips::Synthesize(3);
    std::vector<AudioClipPtr> burst;
    for (const std::string_view family :
         {clip_names::DIE_HIT_HARD, clip_names::DICE_THROW, clip_names::BUST}) {
        for (const AudioClipPtr& clip : clips.Variants(family)) {
            burst.push_back(clip);
        }
    }
    ASSERT_GE(burst.size(), 8u);
    std::vector<float> mix(44100, 0.0f);
    for (size_t i = 0; i < burst.size(); ++i) {
        const float gain = MixHeadroom::Gain(1.0f, static_cast<int>(i));
        const size_t offset = i * 44;  // a millisecond apart
        const std::vector<float>& samples = burst[i]->Samples();
        for (size_t n = 0; n < samples.size() && offset + n < mix.size(); ++n) {
            mix[offset + n] += samples[n] * gain;
        }
    }
    float peak = 0.0f;
    for (const float s : mix) {
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_LT(peak, 1.0f);
    // The same burst without the headroom goes past full scale: the test can tell.
    std::vector<float> raw(44100, 0.0f);
    for (size_t i = 0; i < burst.size(); ++i) {
        const std::vector<float>& samples = burst[i]->Samples();
        for (size_t n = 0; n < samples.size() && i * 44 + n < raw.size(); ++n) {
            raw[i * 44 + n] += samples[n];
        }
    }
    float rawPeak = 0.0f;
    for (const float s : raw) {
        rawPeak = std::max(rawPeak, std::abs(s));
    }
    EXPECT_GT(rawPeak, 1.0f);
}

}  // namespace
}  // namespace sixdice
