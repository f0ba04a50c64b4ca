#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Canvas.h"
#include "platform/ui2d/RectTransform.h"
#include "ui/common/UiSound.h"

namespace sixdice {

// A scene with one 540 x 960 canvas, a clock of exactly 1/64 s per frame (so 0.5 s is 32 frames with
// no rounding), and a recording audio output.
class UiTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 64.0;

    UiTest() : scene(clock), root(scene.CreateEntity("Canvas")), canvas(root.AddComponent<ui2d::Canvas>()) {
        canvas.SetWindowSize(Vec2(540.0f, 960.0f));
        AudioOutput::SetCurrent(&audio);
        UiSound::SetPlayer(nullptr);
    }
    ~UiTest() override { AudioOutput::SetCurrent(nullptr); }

    Entity& Pinned(const std::string& name, Entity* parent, Vec2 anchor, Vec2 size,
                   Vec2 position = Vec2(0.0f)) {
        Entity& e = scene.CreateEntity(name, parent != nullptr ? parent : &root);
        e.AddComponent<ui2d::RectTransform>().Pin(anchor, size, position);
        return e;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            scene.Tick();
        }
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / FRAME + 0.5)); }

    // True when the interface took the tap (so the table would not see it).
    bool Tap(Vec2 position, ui2d::Canvas* on = nullptr) {
        ui2d::Canvas& target = on != nullptr ? *on : canvas;
        const bool down = target.HandlePointerEvent({ui2d::PointerEvent::Type::Down, position, 0});
        const bool up = target.HandlePointerEvent({ui2d::PointerEvent::Type::Up, position, 0});
        return down && up;
    }
    // Taps the middle of an element where it stands now; false if it is not on the canvas.
    bool TapOn(const Entity& element, ui2d::Canvas* on = nullptr) {
        const auto rect = (on != nullptr ? *on : canvas).WindowRectOf(element);
        if (!rect) {
            return false;
        }
        return Tap(Vec2(rect->x + rect->width / 2.0f, rect->y + rect->height / 2.0f), on);
    }

    int PlaysOf(const std::string& clipName) const {
        int count = 0;
        for (const auto& play : audio.Plays()) {
            count += play.clipName == clipName ? 1 : 0;
        }
        return count;
    }

    static AudioClipPtr Clip(const std::string& name) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        return clip;
    }

    ManualClock clock{FRAME};
    Scene scene;
    Entity& root;
    ui2d::Canvas& canvas;
    NullAudioOutput audio;
};

}  // namespace sixdice
