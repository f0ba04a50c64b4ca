/*
 * Checks when the audio controller starts a sound and which clip it picks, with an output that
 * records plays. The controller keeps a last start time for each sound type and drops a request
 * that follows too soon, so a test that wants the same type again has to tick the scene first.
 * Clips played through the audio set bypass this timing.
 */
#include "table/GameAudioController.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "table/AudioSet.h"

namespace sixdice {
namespace {

AudioClipPtr Clip(const std::string& name) {
    return std::make_shared<AudioClip>(AudioClip{name, 44100, {}, nullptr});
}

class GameAudioControllerTest : public ::testing::Test {
protected:
    GameAudioControllerTest() {
        AudioOutput::SetCurrent(&output);
        Entity& entity = scene.CreateEntity("Audio");
        controller = &entity.AddComponent<GameAudioController>();
        controller->audioSet = &audioSet;
        controller->dieHitClips = {Clip("hit 1"), Clip("hit 2"), Clip("hit 3")};
        controller->select = {Clip("select")};
        controller->deselect = {Clip("deselect")};
        // The last start of each type begins at 0, so the clock has to leave 0 before a first
        // sound can get through.
        scene.Tick();
    }
    // This runs before the members are destroyed, so the output is no longer current when it goes
    // away.
    ~GameAudioControllerTest() override { AudioOutput::SetCurrent(nullptr); }

    NullAudioOutput output;
    AudioSet audioSet{"Audio Set"};  // outlives the scene, as a shared asset does
    ManualClock clock{1.0 / 60.0};
    Scene scene{clock, 11};
    GameAudioController* controller = nullptr;
};

TEST_F(GameAudioControllerTest, FirstControllerIsTheSingleton) {
    EXPECT_EQ(GameAudioController::singleton, controller);
    Entity& second = scene.CreateEntity("Second");
    second.AddComponent<GameAudioController>();
    // A controller added later must not take the place of the first one.
    EXPECT_EQ(GameAudioController::singleton, controller);
    EXPECT_EQ(controller->soundDictionary.size(), 6u);
    EXPECT_EQ(controller->lastClipPlayed.at(SoundEffectType::Bust), 0.0);
}

TEST_F(GameAudioControllerTest, SameTypeTwiceInOneFramePlaysOnceOtherTypesStillPlay) {
    controller->PlaySound(SoundEffectType::DieHit, 0.7f);
    // Dropped although it is louder: the first request of a type in a frame wins, and its volume
    // of 0.7 stays.
    controller->PlaySound(SoundEffectType::DieHit, 0.9f);
    controller->PlaySound(SoundEffectType::Select, 1.0f);
    ASSERT_EQ(output.Plays().size(), 2u);
    // Searching backwards from position 0 tests for a prefix. Which of the three variants was
    // picked is left open.
    EXPECT_EQ(output.Plays()[0].clipName.rfind("hit", 0), 0u);
    EXPECT_FLOAT_EQ(output.Plays()[0].volume, 0.7f);
    EXPECT_EQ(output.Plays()[1].clipName, "select");
    scene.Tick();
    controller->PlaySound(SoundEffectType::DieHit, 0.5f);
    EXPECT_EQ(output.Plays().size(), 3u) << "the next frame is past the default delay";
}

TEST_F(GameAudioControllerTest, VariantsArePickedAtRandomAndASingleClipAlways) {
    std::set<std::string> hits;
    // With three equally likely variants, the chance that one stays out of 60 picks is below one
    // in a billion.
    for (int i = 0; i < 60; ++i) {
        controller->PlaySound(SoundEffectType::DieHit, 1.0f);
        controller->PlaySound(SoundEffectType::Deselect, 1.0f);
        scene.Tick();
    }
    for (const auto& play : output.Plays()) {
        if (play.clipName.rfind("hit", 0) == 0) {
            hits.insert(play.clipName);
        } else {
            EXPECT_EQ(play.clipName, "deselect");
        }
    }
    EXPECT_EQ(hits.size(), 3u);
    output.ClearPlays();
    // The scripted draw is an index from 0, so 2 picks the third clip.
    scene.GetRandom().Script(2);
    controller->PlaySound(SoundEffectType::DieHit, 1.0f);
    ASSERT_EQ(output.Plays().size(), 1u);
    EXPECT_EQ(output.Plays()[0].clipName, "hit 3");
}

TEST_F(GameAudioControllerTest, SilentStartStillCountsAsTheLastStart) {
    controller->PlaySound(SoundEffectType::DieHit, 0.0f);
    // The silent start has already taken this frame for its type, so the audible request is
    // dropped.
    controller->PlaySound(SoundEffectType::DieHit, 1.0f);
    ASSERT_EQ(output.Plays().size(), 1u);
    EXPECT_EQ(output.Plays()[0].volume, 0.0f);
    EXPECT_EQ(controller->lastClipPlayed.at(SoundEffectType::DieHit), scene.Time().realTime);
}

TEST_F(GameAudioControllerTest, LongerRepeatDelayThinsEachTypeOnItsOwn) {
    controller->repeatDelay = 0.1f;
    // With the tick from the fixture this makes 11 frames, about 0.18 s, so the first request
    // below is already past the 0.1 s delay.
    for (int frame = 0; frame < 10; ++frame) {  // every type's last start counts from 0
        scene.Tick();
    }
    for (int frame = 0; frame < 30; ++frame) {  // half a second: a start every 7 frames
        controller->PlaySound(SoundEffectType::DieHit, 1.0f);
        controller->PlaySound(SoundEffectType::Select, 1.0f);
        scene.Tick();
    }
    int hits = 0;
    int selects = 0;
    for (const auto& play : output.Plays()) {
        (play.clipName == "select" ? selects : hits) += 1;
    }
    // Starts fall on frames 0, 7, 14, 21 and 28. Both types are asked for in the same frames, and
    // each reaches 5 because neither uses up the other's delay.
    EXPECT_EQ(hits, 5);
    EXPECT_EQ(selects, 5);
}

TEST_F(GameAudioControllerTest, AudioSetPlaysAtFullVolumeIgnoringTheDelay) {
    const AudioClipPtr tap = Clip("tap");
    // Two plays of the same clip in one frame would be cut to one by the controller, but here both
    // must come through.
    audioSet.PlayClip(tap);
    audioSet.PlayClip(tap);
    ASSERT_EQ(output.Plays().size(), 2u);
    EXPECT_EQ(output.Plays()[1].clipName, "tap");
    EXPECT_EQ(output.Plays()[1].volume, 1.0f);
}

TEST_F(GameAudioControllerTest, TypeWithoutClipsIsLoggedAndSilent) {
    LogCapture log;
    // The fixture gives this type no clips, so the request must end in one warning and leave the
    // output untouched.
    controller->PlaySound(SoundEffectType::Bust, 1.0f);
    EXPECT_TRUE(output.Plays().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace sixdice
