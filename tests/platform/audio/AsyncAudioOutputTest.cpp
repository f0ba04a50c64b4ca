/*
 * Checks an audio output that opens the real one on a worker thread while the game goes on.
 * HeldOpener keeps that worker waiting, so a test can look at the wrapper before and after the
 * opening without depending on timing. Until the opening is done, plays are dropped but the master
 * volume is kept, and it is handed to the real output later. An opener that returns nothing,
 * throws or gives a silent output must leave a wrapper that still takes calls.
 */
#include "platform/audio/AsyncAudioOutput.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>

#include "platform/core/Log.h"

namespace sixdice {
namespace {

// A null output that says it makes sound, so the wrapper's answer can be told from its own default.
class HeardOutput final : public AudioOutput {
public:
    void Play(const AudioClipPtr& clip, float volume) override { inner.Play(clip, volume); }
    void SetMasterVolume(float volume) override { inner.SetMasterVolume(volume); }
    float MasterVolume() const override { return inner.MasterVolume(); }
    // Records the plays for the tests to read. MakesSound is not forwarded to it, because a
    // NullAudioOutput answers false.
    NullAudioOutput inner;
};

// The worker's opener, held until the test lets it finish.
class HeldOpener {
public:
    // The returned function holds a pointer to this object, so the HeldOpener must outlive the
    // output that uses it; the test declares it first for that reason. It works for one opening
    // only, as a promise gives out its future once.
    AsyncAudioOutput::Opener Opener() {
        return [this]() -> std::unique_ptr<AudioOutput> {
            release_.get_future().wait();
            auto output = std::make_unique<HeardOutput>();
            // Written on the worker, so read it only after WaitUntilOpen. The caller owns the
            // output and this pointer dies with it.
            opened = output.get();
            return output;
        };
    }
    // Call it once: a second set_value throws, and without the first the worker waits for ever.
    void Release() { release_.set_value(); }
    HeardOutput* opened = nullptr;

private:
    std::promise<void> release_;
};

AudioClipPtr Clip(const char* name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    return clip;
}

TEST(AsyncAudioOutput, PlaysNothingUntilOpenThenPassesPlaysAndTheVolumeSetMeanwhile) {
    HeldOpener opener;
    AsyncAudioOutput output(opener.Opener());
    output.SetMasterVolume(0.25f);
    output.Play(Clip("menuDie.hop.1"), 1.0f);
    EXPECT_FALSE(output.Poll());
    EXPECT_FALSE(output.MakesSound()) << "not yet open";
    EXPECT_FLOAT_EQ(output.MasterVolume(), 0.25f);

    opener.Release();
    // The order is release, wait, poll: the volume of 0.25 is looked for on the real output only
    // after Poll has returned true.
    output.WaitUntilOpen();
    ASSERT_NE(opener.opened, nullptr);
    EXPECT_TRUE(output.Poll());
    EXPECT_TRUE(output.MakesSound());
    EXPECT_FLOAT_EQ(opener.opened->MasterVolume(), 0.25f);
    EXPECT_TRUE(opener.opened->inner.Plays().empty())
        << "a sound asked for before the card opened is dropped";

    output.Play(Clip("ui.click"), 0.5f);
    output.SetMasterVolume(0.75f);
    // One play, not two: the earlier hop was dropped and is not caught up on now.
    ASSERT_EQ(opener.opened->inner.Plays().size(), 1u);
    EXPECT_EQ(opener.opened->inner.Plays()[0].clipName, "ui.click");
    EXPECT_FLOAT_EQ(opener.opened->inner.Plays()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(opener.opened->MasterVolume(), 0.75f);
}

TEST(AsyncAudioOutput, AnOpenerThatFailsLeavesASilentOutput) {
    struct Case {
        const char* what;
        AsyncAudioOutput::Opener open;
        // Whether the exception's text must turn up in a warning; only the throwing opener has
        // one.
        bool warned;
    };
    const Case cases[] = {
        {"returns none", [] { return std::unique_ptr<AudioOutput>(); }, false},
        {"throws", []() -> std::unique_ptr<AudioOutput> { throw std::runtime_error("mixer gone"); }, true},
        {"opens a silent one", [] { return std::make_unique<NullAudioOutput>(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        AsyncAudioOutput output(c.open);
        output.WaitUntilOpen();
        // True means that the opening is over, not that there is anything to hear.
        EXPECT_TRUE(output.Poll());
        EXPECT_FALSE(output.MakesSound());
        output.Play(Clip("ui.click"), 1.0f);
        output.SetMasterVolume(0.5f);
        EXPECT_FLOAT_EQ(output.MasterVolume(), 0.5f);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "mixer gone"), c.warned);
    }
}

}  // namespace
}  // namespace sixdice
