/*
 * Opens the SDL mixer output without a sound card and checks loading, playing, bad clips and the
 * silent fallback. The driver is chosen through an environment variable, which must be set before
 * Open. Open returns an AudioOutput in each case, and the dynamic_cast tells whether it is the
 * real mixer or the NullAudioOutput used when opening fails. Only one mixer can be open at a time,
 * so each test lets go of its own before the next one starts.
 */
#include "platform/audio/SdlMixerAudioOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/GameClips.h"
#include "platform/core/Log.h"

namespace sixdice {
namespace {

// The dummy driver is a real SDL device with no sound card behind it, as on a build machine.
class DummyDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    // The environment belongs to the whole process, so tests that run later would get the dummy
    // driver as well.
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(DummyDeviceTest, PlaysOverlappingClipsBeyondTheChannelCount) {
    SdlMixerAudioOutput::Settings settings;
    // Far fewer channels than clips: the loops below start each clip three times without waiting
    // for a channel to become free.
    settings.mixChannels = 4;
    auto output = SdlMixerAudioOutput::Open(settings);
    auto* mixer = dynamic_cast<SdlMixerAudioOutput*>(output.get());
    ASSERT_NE(mixer, nullptr) << "the dummy driver should open";

    const GameClips clips = GameClips::Synthesize(3, 2);
    const auto all = clips.AllClips();
    mixer->Preload(all);
    EXPECT_EQ(mixer->LoadedClipCount(), all.size());
    for (int round = 0; round < 3; ++round) {
        for (const AudioClipPtr& clip : all) {
            mixer->Play(clip, 0.7f);
        }
    }
    EXPECT_EQ(mixer->LoadedClipCount(), all.size());  // converted once, reused after

    // Volumes above 1 are clamped, so 2.0 is read back as 1.0.
    mixer->SetMasterVolume(2.0f);
    EXPECT_FLOAT_EQ(mixer->MasterVolume(), 1.0f);
    mixer->SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(mixer->MasterVolume(), 0.25f);
}

TEST_F(DummyDeviceTest, ClipsAtOtherRatesAreConvertedOnFirstPlay) {
    auto output = SdlMixerAudioOutput::Open();
    auto* mixer = dynamic_cast<SdlMixerAudioOutput*>(output.get());
    ASSERT_NE(mixer, nullptr);
    auto clip = std::make_shared<AudioClip>(GameClips::SynthesizeVariant(clip_names::TAP, 0, 1, 22050));
    mixer->Play(clip, 1.0f);
    // A clip that was never preloaded is converted and kept by Play itself.
    EXPECT_EQ(mixer->LoadedClipCount(), 1u);
}

TEST_F(DummyDeviceTest, BadClipsAreLoggedAndSkipped) {
    auto output = SdlMixerAudioOutput::Open();
    auto* mixer = dynamic_cast<SdlMixerAudioOutput*>(output.get());
    ASSERT_NE(mixer, nullptr);
    LogCapture log;
    // Three ways to be unplayable: no clip, no samples, and a sample rate of zero. The last two
    // have a name, which the error must mention; none of them may be kept as loaded.
    mixer->Play(nullptr, 1.0f);
    auto empty = std::make_shared<AudioClip>();
    empty->name = "silence";
    mixer->Play(empty, 1.0f);
    auto broken = std::make_shared<AudioClip>();
    broken->name = "broken";
    broken->sampleRate = 0;
    broken->samples = {0.1f, 0.2f};
    mixer->Play(broken, 1.0f);
    EXPECT_EQ(mixer->LoadedClipCount(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no clip"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "silence"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken"));
}

TEST_F(DummyDeviceTest, SecondOutputIsSilentAndTheFirstCanBeReopened) {
    auto first = SdlMixerAudioOutput::Open();
    ASSERT_NE(dynamic_cast<SdlMixerAudioOutput*>(first.get()), nullptr);
    {
        LogCapture log;
        auto second = SdlMixerAudioOutput::Open();
        // The second caller still gets a usable object, and the first output stays the owner of
        // the device.
        EXPECT_NE(dynamic_cast<NullAudioOutput*>(second.get()), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "already open"));
    }
    // Destroying the first output closes the device, without which the next Open would fall back
    // to silence too.
    first.reset();
    auto reopened = SdlMixerAudioOutput::Open();
    EXPECT_NE(dynamic_cast<SdlMixerAudioOutput*>(reopened.get()), nullptr);
}

TEST(NoAudioDeviceTest, FallsBackToTheSilentOutputWithAWarning) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    auto output = SdlMixerAudioOutput::Open();
    // Done before the ASSERT below, because a failed ASSERT returns at once and would leave the
    // bad driver set for other tests.
    unsetenv("SDL_AUDIODRIVER");
    auto* silent = dynamic_cast<NullAudioOutput*>(output.get());
    ASSERT_NE(silent, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "playing no sound"));

    const GameClips clips = GameClips::Synthesize(0, 1);
    // The silent output still records what it was asked to play, under the clip's full name with
    // its variant number.
    output->Play(clips.Variants(clip_names::VICTORY).front(), 0.5f);
    ASSERT_EQ(silent->Plays().size(), 1u);
    EXPECT_EQ(silent->Plays().front().clipName, "victory#0");
}

}  // namespace
}  // namespace sixdice
