#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui2d/CanvasScaler.h"
#include "platform/ui2d/DrawList.h"
#include "platform/ui2d/Graphic.h"
#include "platform/ui2d/PointerEvent.h"
#include "platform/ui2d/Selectable.h"

namespace sixdice::ui2d {

// The root of a 2D interface. Its entity stands for the whole window (scaled by `scaler`); every
// descendant entity is an element placed by its RectTransform (an entity without one takes its
// parent's rectangle). Children draw over their parent and later siblings over earlier ones; taps go
// to the topmost raycast target under the pointer. Inactive entities and everything below them are
// neither drawn nor hit. An entity's local x/y scale scales its element about the pivot.
class Canvas : public Component {
public:
    CanvasScaler scaler;

    void SetWindowSize(Vec2 pixels);
    Vec2 WindowSize() const { return windowSize_; }
    // Window pixels per interface unit.
    float ScaleFactor() const { return scaler.ScaleFactor(windowSize_); }
    // The window in interface units: what the root's children are laid out in.
    Vec2 Size() const;

    // Appends this frame's items back to front, so several canvases can share one list.
    void BuildDrawList(DrawList& list);

    // The topmost raycast target under a window position, or null.
    Graphic* Raycast(Vec2 windowPosition);

    // Presses, drags and clicks. Answers true when the interface took the event (something of the
    // interface is under the pointer or holds its press), so the 3D table must not act on it.
    bool HandlePointerEvent(const PointerEvent& event);

    // Where an element of this canvas stands in window pixels; empty for an entity outside it.
    std::optional<Rect> WindowRectOf(const Entity& element) const;
    Vec2 WindowToCanvas(Vec2 windowPosition) const;

private:
    // Maps an element's interface units to window pixels.
    struct Space {
        Vec2 origin{0.0f};
        Vec2 scale{1.0f};
        Vec2 ToWindow(Vec2 p) const { return origin + p * scale; }
        Rect ToWindow(const Rect& r) const;
    };
    struct Node {
        Entity* entity;
        ElementPlacement placement;
        bool interactable;
        bool blocksRaycasts;
    };
    struct Press {
        int pointerId;
        Selectable* target;
        std::uint64_t entityId;
    };

    void Collect(Entity& entity, const Rect& parentRect, const Space& parentSpace, float alpha,
                 bool interactable, bool blocksRaycasts);
    void CollectAll();
    static void Place(const Entity& entity, const Rect& parentRect, const Space& parentSpace, Rect& rect,
                      Space& space);
    Space RootSpace() const;
    Selectable* HandlerFor(const Graphic* hit) const;
    bool GroupsAllowInteraction(const Entity& element) const;
    Selectable* LivePressTarget(const Press& press) const;
    PointerContext ContextFor(Selectable& target, Vec2 position);

    Vec2 windowSize_{540.0f, 960.0f};
    std::vector<Node> nodes_;  // rebuilt on every draw and hit test
    std::vector<Press> presses_;
};

}  // namespace sixdice::ui2d
