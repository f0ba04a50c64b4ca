/*
 * Lays out a tree of interface entities, draws it and routes pointer events to it. Drawing and hit
 * testing both start by flattening the live tree into nodes_, parents before children; drawing
 * walks that list forwards and Raycast walks it backwards, so what is drawn last is hit first.
 * HandlePointerEvent turns a hit into the Selectable that handles it and keeps one press per
 * pointer from down to up. A press outlives the frame it began in, so its target is looked up
 * again before each use.
 */
#include "platform/ui2d/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/CanvasGroup.h"
#include "platform/ui2d/RectTransform.h"

namespace sixdice::ui2d {

namespace {
// Folds the entity's enabled groups into the values inherited from its ancestors. Alphas multiply,
// so 0.5 inside 0.5 gives 0.25, and the two flags can only be switched off, so a group can't
// re-enable what an ancestor disabled.
void ApplyGroups(const Entity& entity, float& alpha, bool& interactable, bool& blocksRaycasts) {
    for (const auto& component : entity.Components()) {
        const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
        if (group != nullptr && group->Enabled() && !group->IsDestroyed()) {
            alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
            interactable = interactable && group->interactable;
            blocksRaycasts = blocksRaycasts && group->blocksRaycasts;
        }
    }
}
}  // namespace

Rect Canvas::Space::ToWindow(const Rect& r) const {
    const Vec2 a = ToWindow(Vec2(r.x, r.y));
    const Vec2 b = ToWindow(Vec2(r.x + r.width, r.y + r.height));
    // A negative scale mirrors the element; the rectangle itself stays well formed.
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void Canvas::SetWindowSize(Vec2 pixels) {
    windowSize_ = pixels;
}

// A 540 by 960 window at scale factor 2 is 270 by 480 interface units.
Vec2 Canvas::Size() const {
    return windowSize_ / ScaleFactor();
}

Canvas::Space Canvas::RootSpace() const {
    Space space;
    space.scale = Vec2(ScaleFactor());
    return space;
}

Vec2 Canvas::WindowToCanvas(Vec2 windowPosition) const {
    return windowPosition / ScaleFactor();
}

// `rect` comes out in unscaled interface units and the entity's scale goes into `space` alone, so
// children are laid out against the unscaled rectangle and scaled along with it. For x 100, width
// 50, pivot 0.5 and scale 2 under an identity parent, the pivot point is 125 and the origin 125 -
// 250 = -125; the edges 100 and 150 then map to 75 and 175, still centred on 125.
void Canvas::Place(const Entity& entity, const Rect& parentRect, const Space& parentSpace, Rect& rect,
                   Space& space) {
    const auto* placement = entity.GetComponent<RectTransform>();
    rect = placement != nullptr ? placement->RectIn(parentRect) : parentRect;
    const Vec2 pivot = placement != nullptr ? placement->pivot : Vec2(0.5f);
    const Vec2 pivotPoint = Vec2(rect.x, rect.y) + Vec2(rect.width, rect.height) * pivot;
    const Vec2 scale(entity.LocalScale().x, entity.LocalScale().y);
    // Scaling about the pivot: p -> pivot + (p - pivot) * scale, then the parent's mapping.
    space.origin = parentSpace.ToWindow(pivotPoint - pivotPoint * scale);
    space.scale = parentSpace.scale * scale;
}

// Alpha and the flags are passed by value, so a group affects its own entity and the subtree below
// but not the siblings.
void Canvas::Collect(Entity& entity, const Rect& parentRect, const Space& parentSpace, float alpha,
                     bool interactable, bool blocksRaycasts) {
    if (!entity.ActiveSelf() || entity.IsDestroyed()) {
        return;
    }
    Rect rect;
    Space space;
    Place(entity, parentRect, parentSpace, rect, space);
    ApplyGroups(entity, alpha, interactable, blocksRaycasts);
    // The smaller axis counts, without its sign: a scale of (-2, 1) gives a unit of 1.
    const float unit = std::min(std::abs(space.scale.x), std::abs(space.scale.y));
    nodes_.push_back(
        Node{&entity, ElementPlacement{space.ToWindow(rect), alpha, unit}, interactable, blocksRaycasts});
    for (Entity* child : entity.Children()) {
        Collect(*child, rect, space, alpha, interactable, blocksRaycasts);
    }
}

void Canvas::CollectAll() {
    // Nodes hold raw entity pointers, so the list is built afresh from the live tree rather than
    // reused.
    nodes_.clear();
    Entity& root = GetEntity();
    if (!root.ActiveInHierarchy() || root.IsDestroyed()) {
        return;
    }
    const Vec2 size = Size();
    // The root always fills the window: its own RectTransform and local scale are not consulted,
    // though its groups are.
    const Rect rootRect{0.0f, 0.0f, size.x, size.y};
    const Space rootSpace = RootSpace();
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    ApplyGroups(root, alpha, interactable, blocksRaycasts);
    const float unit = ScaleFactor();
    nodes_.push_back(Node{&root, ElementPlacement{rootSpace.ToWindow(rootRect), alpha, unit}, interactable,
                          blocksRaycasts});
    for (Entity* child : root.Children()) {
        Collect(*child, rootRect, rootSpace, alpha, interactable, blocksRaycasts);
    }
}

void Canvas::BuildDrawList(DrawList& list) {
    CollectAll();
    for (const Node& node : nodes_) {
        // Tints first: a button's own image is drawn after its state is known.
        for (const auto& component : node.entity->Components()) {
            if (auto* selectable = dynamic_cast<Selectable*>(component.get());
                selectable && !selectable->IsDestroyed()) {
                selectable->ApplyTint(node.interactable);
            }
        }
        for (const auto& component : node.entity->Components()) {
            // Graphics that would come out fully transparent add nothing to the list.
            const auto* graphic = dynamic_cast<const Graphic*>(component.get());
            if (graphic != nullptr && graphic->Enabled() && !graphic->IsDestroyed() &&
                graphic->EffectiveColor(node.placement.alpha).a > 0.0f) {
                graphic->AddTo(list, node.placement);
            }
        }
    }
}

// An element without an enabled raycast target lets the search go on to whatever lies beneath it.
// Alpha is not considered, so an invisible graphic can still be hit.
Graphic* Canvas::Raycast(Vec2 windowPosition) {
    CollectAll();
    for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) {
        if (!node->blocksRaycasts ||
            !node->placement.windowRect.Contains(windowPosition.x, windowPosition.y)) {
            continue;
        }
        const auto& components = node->entity->Components();
        for (auto component = components.rbegin(); component != components.rend(); ++component) {
            auto* graphic = dynamic_cast<Graphic*>(component->get());
            if (graphic != nullptr && graphic->Enabled() && !graphic->IsDestroyed() &&
                graphic->raycastTarget) {
                return graphic;
            }
        }
    }
    return nullptr;
}

// Climbs from the hit graphic to the nearest enabled Selectable, so a tap on a label inside a
// button reaches the button. One that is enabled but not interactable is still returned, which
// keeps the tap from passing to a Selectable further up.
Selectable* Canvas::HandlerFor(const Graphic* hit) const {
    if (hit == nullptr) {
        return nullptr;
    }
    for (const Entity* e = &hit->GetEntity(); e != nullptr; e = e->Parent()) {
        for (Selectable* selectable : e->GetComponents<Selectable>()) {
            if (selectable->Enabled()) {
                return selectable;
            }
        }
        if (e == &GetEntity()) {
            break;
        }
    }
    return nullptr;
}

// Looks at the element's ancestors directly instead of nodes_, up to and including the canvas's
// own entity.
bool Canvas::GroupsAllowInteraction(const Entity& element) const {
    for (const Entity* e = &element; e != nullptr; e = e->Parent()) {
        for (const CanvasGroup* group : e->GetComponents<CanvasGroup>()) {
            if (group->Enabled() && !group->interactable) {
                return false;
            }
        }
        if (e == &GetEntity()) {
            break;
        }
    }
    return true;
}

Selectable* Canvas::LivePressTarget(const Press& press) const {
    // The pressed element may have been destroyed by a click handler since; never touch it then.
    const Entity* entity = GetScene().FindEntity(press.entityId);
    if (entity == nullptr) {
        return nullptr;
    }
    for (const auto& component : entity->Components()) {
        // The stored pointer is only compared here; it is dereferenced once a component of the
        // living entity has matched it.
        if (component.get() == press.target && !component->IsDestroyed()) {
            return press.target->IsActiveAndEnabled() ? press.target : nullptr;
        }
    }
    return nullptr;
}

PointerContext Canvas::ContextFor(Selectable& target, Vec2 position) {
    PointerContext context;
    context.position = position;
    context.elementRect = WindowRectOf(target.GetEntity()).value_or(Rect{});
    // True only when a hit at this position leads to this very target, so another element covering
    // it counts as being off it.
    context.over = HandlerFor(Raycast(position)) == &target;
    return context;
}

bool Canvas::HandlePointerEvent(const PointerEvent& event) {
    auto press = std::find_if(presses_.begin(), presses_.end(),
                              [&](const Press& p) { return p.pointerId == event.pointerId; });
    switch (event.type) {
        case PointerEvent::Type::Down: {
            if (press != presses_.end()) {
                // The up of an earlier press never came (focus loss); drop it rather than click.
                if (Selectable* stale = LivePressTarget(*press)) {
                    stale->CancelPress();
                }
                presses_.erase(press);
            }
            Graphic* hit = Raycast(event.position);
            // With nothing of the interface under the pointer, the event is left to the caller.
            if (hit == nullptr) {
                return false;
            }
            Selectable* handler = HandlerFor(hit);
            // A disabled handler, or a graphic with no handler, starts no press but still takes
            // the event, so a tap on a greyed button doesn't reach what is behind the interface.
            if (handler != nullptr && handler->Interactable() &&
                GroupsAllowInteraction(handler->GetEntity())) {
                presses_.push_back(Press{event.pointerId, handler, handler->GetEntity().Id()});
                handler->PointerDown(ContextFor(*handler, event.position));
            }
            return true;
        }
        case PointerEvent::Type::Move: {
            // A held press claims its pointer's moves even outside the interface, and even after
            // its target has gone.
            if (press != presses_.end()) {
                if (Selectable* target = LivePressTarget(*press)) {
                    target->PointerMove(ContextFor(*target, event.position));
                }
                return true;
            }
            return Raycast(event.position) != nullptr;
        }
        case PointerEvent::Type::Up: {
            if (press == presses_.end()) {
                return Raycast(event.position) != nullptr;
            }
            // Copied because the erase invalidates `press`. The entry is gone before PointerUp is
            // called, so the press is already over for any code that call runs.
            const Press released = *press;
            presses_.erase(press);
            if (Selectable* target = LivePressTarget(released)) {
                PointerContext context = ContextFor(*target, event.position);
                // A group may have been switched off during the press. The release is still
                // delivered so the press ends, but as if off the element, which Button::OnReleased
                // does not count as a click.
                if (!GroupsAllowInteraction(target->GetEntity())) {
                    context.over = false;
                }
                target->PointerUp(context);
            }
            return true;
        }
    }
    return false;
}

// Collects the path from the element up to the canvas, then runs Place down it from the root,
// giving the same rectangle Collect computes. Active state is not checked, so a hidden element has
// a rectangle too; the canvas's own entity gives an empty path and so the whole window.
std::optional<Rect> Canvas::WindowRectOf(const Entity& element) const {
    std::vector<const Entity*> path;
    for (const Entity* e = &element; e != &GetEntity(); e = e->Parent()) {
        // Ran past the top of the tree without meeting this canvas, so the element belongs
        // elsewhere.
        if (e == nullptr) {
            return std::nullopt;
        }
        path.push_back(e);
    }
    const Vec2 size = Size();
    Rect rect{0.0f, 0.0f, size.x, size.y};
    Space space = RootSpace();
    for (auto e = path.rbegin(); e != path.rend(); ++e) {
        Rect childRect;
        Space childSpace;
        Place(**e, rect, space, childRect, childSpace);
        rect = childRect;
        space = childSpace;
    }
    return space.ToWindow(rect);
}

}  // namespace sixdice::ui2d
