/*
 * Builds a scene with a canvas on its root entity, and gives tests helpers to hang elements under
 * that root and send pointer events to the canvas. An element made without a parent becomes a
 * child of the root.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Canvas.h"
#include "platform/ui2d/Image.h"
#include "platform/ui2d/RectTransform.h"

namespace sixdice::ui2d {

// A scene holding one canvas at the reference resolution, and a quick way to place elements in it.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() : scene(clock), root(scene.CreateEntity("Canvas")), canvas(root.AddComponent<Canvas>()) {
        canvas.SetWindowSize(Vec2(540.0f, 960.0f));
    }

    Entity& Element(const std::string& name, Entity* parent, Vec2 anchor, Vec2 size,
                    Vec2 position = Vec2(0.0f)) {
        Entity& e = scene.CreateEntity(name, parent != nullptr ? parent : &root);
        e.AddComponent<RectTransform>().Pin(anchor, size, position);
        return e;
    }

    // A box the size of its parent.
    Entity& FullScreen(const std::string& name, Entity* parent = nullptr) {
        Entity& e = scene.CreateEntity(name, parent != nullptr ? parent : &root);
        e.AddComponent<RectTransform>().Stretch();
        return e;
    }

    bool Tap(Vec2 position) {
        // Both results are stored before they are combined, so the release is sent even when the
        // press was not taken and no press is left pending.
        const bool downTaken = canvas.HandlePointerEvent({PointerEvent::Type::Down, position, 0});
        const bool upTaken = canvas.HandlePointerEvent({PointerEvent::Type::Up, position, 0});
        return downTaken && upTaken;
    }

    static Vec2 Centre(const Rect& r) { return Vec2(r.x + r.width / 2.0f, r.y + r.height / 2.0f); }

    // Declaration order matters here: the scene is built from the clock, the root from the scene
    // and the canvas from the root. Destruction runs in reverse, so the scene goes before its
    // clock.
    ManualClock clock{1.0 / 60.0};
    Scene scene;
    Entity& root;
    Canvas& canvas;
};

}  // namespace sixdice::ui2d
