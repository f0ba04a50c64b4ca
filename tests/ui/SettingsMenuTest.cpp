/*
 * Runs the settings page against a real preferences file and checks that each choice takes effect
 * at once and is found again by the next run. A Run holds a whole small application: clock, scene,
 * lights, audio, tab controls and the page, all opened on a given file. Runs within one test share
 * nothing but that file, so whatever a later Run shows must have been loaded from it. Two frames
 * after construction let the page apply what is stored before a test looks.
 */
#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "platform/core/FileSystem.h"
#include "platform/core/PrefsStore.h"
#include "platform/render/DirectionalLight.h"
#include "platform/ui2d/Slider.h"
#include "platform/ui2d/TextLabel.h"
#include "support/FileFixtures.h"
#include "ui/builders/InGameControlsBuilder.h"
#include "ui/controls/TabButton.h"
#include "ui/controls/TabManager.h"
#include "ui/pages/CanvasPage.h"
#include "ui/settings/SettingsMenu.h"
#include "ui/settings/SettingsPageBuilder.h"
#include "ui/widgets/MultiSelect.h"

namespace sixdice {
namespace {

// The settings page over real files: what one run stores, the next run finds and applies.
class SettingsMenuTest : public ::testing::Test {
protected:
    struct Run {
        explicit Run(const std::filesystem::path& file)
            : clock(1.0 / 64.0), scene(clock), prefs(FileSystem::Disk(), file) {
            Entity& canvasEntity = scene.CreateEntity("Canvas");
            canvasEntity.AddComponent<ui2d::Canvas>().SetWindowSize(Vec2(540.0f, 960.0f));
            Entity& sun = scene.CreateEntity("Sun");
            // The two lights start with different shadow modes, so restoring each light's own mode
            // can be told from giving both the same one.
            hard = &sun.AddComponent<render::DirectionalLight>();
            hard->shadows = render::LightShadows::Hard;
            Entity& fill = scene.CreateEntity("Fill");
            soft = &fill.AddComponent<render::DirectionalLight>();
            soft->shadows = render::LightShadows::Soft;
            // The controls come first because the page is built around their tab manager, whose
            // layout the settings change.
            controls = BuildInGameControls(canvasEntity, nullptr, nullptr);
            page = BuildSettingsPage(canvasEntity, controls.tabManager);
            // Store and audio output are connected before the first tick, so they are in place
            // when the page applies the stored settings.
            page.menu->prefs = &prefs;
            page.menu->audioSource = &audio;
            // Full volume is 0.8 rather than 1, so a test can tell scaling the starting volume
            // from setting the slider's fraction directly.
            audio.SetMasterVolume(0.8f);
        }
        void Frames(int count) {
            for (int i = 0; i < count; ++i) {
                scene.Tick();
            }
        }
        // Looks at the first child only, and needs the tab to have one.
        bool ContentShown(TabButton* tab) const { return tab->GetEntity().Children().front()->ActiveSelf(); }

        // Declared before the scene, which is constructed from it, and so destroyed after it.
        ManualClock clock;
        Scene scene;
        PrefsStore prefs;
        NullAudioOutput audio;
        render::DirectionalLight* hard = nullptr;
        render::DirectionalLight* soft = nullptr;
        InGameControls controls;
        SettingsScreen page;
    };

    std::filesystem::path File() const { return folder.Path() / "prefs.json"; }

    testing::TempFolder folder{"settings"};
};

TEST_F(SettingsMenuTest, NothingStoredMeansShadowsOnFullVolumeAndTheClassicButtons) {
    Run run(File());
    run.Frames(2);
    EXPECT_EQ(run.hard->shadows, render::LightShadows::Hard);
    EXPECT_EQ(run.soft->shadows, render::LightShadows::Soft);
    EXPECT_FLOAT_EQ(run.audio.MasterVolume(), 0.8f);
    // The slider counts in steps from 0 to 10, and 10 stands for the full 0.8 that the run started
    // with.
    EXPECT_FLOAT_EQ(run.page.volume->Value(), 10.0f);
    EXPECT_EQ(run.page.volumeValue->text, "10");
    EXPECT_EQ(run.controls.tabManager->controlsMode, ControlsModeType::Classic);
    EXPECT_EQ(run.page.shadows.multiSelect->activeButtonIndex, 0);
}

TEST_F(SettingsMenuTest, TheControlsIndexPicksTheLayoutAndIsWhatIsStored) {
    struct Case {
        int index;
        ControlsModeType mode;
    };
    for (const Case& c : {Case{1, ControlsModeType::LeftHand}, Case{2, ControlsModeType::RightHand},
                          Case{0, ControlsModeType::Classic}}) {
        SCOPED_TRACE(c.index);
        // Each case opens on the index the case before stored, so the order 1, 2, 0 makes every
        // selection a real change, including the way back to the classic layout.
        Run run(File());
        run.Frames(2);
        run.page.controls.multiSelect->Select(c.index);
        EXPECT_EQ(run.controls.tabManager->controlsMode, c.mode);
        // Reads through a fresh store while the run is still alive, so the index must be on disk
        // already. The fallback -1 matches no case and exposes a missing key.
        EXPECT_EQ(PrefsStore(FileSystem::Disk(), File()).GetInt("appSettings.controls", -1), c.index);
    }
    Run run(File());
    run.Frames(2);
    run.page.controls.multiSelect->Select(1);
    EXPECT_TRUE(run.ContentShown(run.controls.leftRoll));
    EXPECT_FALSE(run.ContentShown(run.controls.classicRoll));
}

TEST_F(SettingsMenuTest, HalfTheStepsIsHalfTheFullVolume) {
    Run run(File());
    run.Frames(2);
    // 5 of 10 steps gives 0.8 * 5 / 10 = 0.4.
    run.page.volume->SetValue(5.0f);
    EXPECT_FLOAT_EQ(run.audio.MasterVolume(), 0.4f);
    EXPECT_EQ(run.page.volumeValue->text, "5");
    run.page.volume->SetValue(0.0f);
    EXPECT_FLOAT_EQ(run.audio.MasterVolume(), 0.0f);
}

TEST_F(SettingsMenuTest, ShadowsBackOnGiveEachLightItsOwnMode) {
    Run run(File());
    run.Frames(2);
    run.page.shadows.multiSelect->Select(1);
    EXPECT_EQ(run.hard->shadows, render::LightShadows::None);
    EXPECT_EQ(run.soft->shadows, render::LightShadows::None);
    run.page.shadows.multiSelect->Select(0);
    EXPECT_EQ(run.hard->shadows, render::LightShadows::Hard);
    EXPECT_EQ(run.soft->shadows, render::LightShadows::Soft);
}

TEST_F(SettingsMenuTest, EveryChoiceSurvivesARestart) {
    {
        // The inner scope ends this run before the next one opens the same file, as a restart
        // would.
        Run run(File());
        run.Frames(2);
        run.page.shadows.multiSelect->Select(1);
        run.page.volume->SetValue(3.0f);
        run.page.controls.multiSelect->Select(2);
    }
    Run again(File());
    again.Frames(2);
    EXPECT_EQ(again.hard->shadows, render::LightShadows::None);
    EXPECT_EQ(again.page.shadows.multiSelect->activeButtonIndex, 1);
    // The constructor set the volume to 0.8, so 0.8 * 3 / 10 = 0.24 can only come from the stored
    // steps. The factor is applied to the full volume, not to the reduced one of the earlier run.
    EXPECT_FLOAT_EQ(again.audio.MasterVolume(), 0.8f * 0.3f);
    EXPECT_FLOAT_EQ(again.page.volume->Value(), 3.0f);
    EXPECT_EQ(again.page.volumeValue->text, "3");
    EXPECT_EQ(again.controls.tabManager->controlsMode, ControlsModeType::RightHand);
    EXPECT_EQ(again.page.controls.multiSelect->activeButtonIndex, 2);
}

}  // namespace
}  // namespace sixdice
