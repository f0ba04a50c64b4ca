#pragma once

#include <functional>
#include <optional>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Signal.h"
#include "ui/pages/CanvasMover.h"

namespace sixdice {

// How a sliding panel is authored; the positions are worked out from the panel's place when the
// component is created, so set these before (through the constructor or a deferred add).
struct ShowableSettings {
    Vec2 showOffset{0.0f};
    float animDuration = 0.5f;
    AnimationCurve movementCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    bool isShowing = false;
};

// A 2D panel that slides by showOffset between a hidden and a visible place on real time. A call in
// the opposite direction during a slide cuts it off and slides back from where the panel stands.
class CanvasShowable : public Component {
public:
    using Callback = std::function<void()>;

    CanvasShowable() = default;
    explicit CanvasShowable(const ShowableSettings& settings);

    Vec2 showOffset{0.0f};
    float animDuration = 0.5f;
    AnimationCurve movementCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    // Authored: whether the panel starts visible. Afterwards true from the start of a show slide
    // until the start of a hide slide.
    bool isShowing = false;

    Signal<> m_WillShow;
    Signal<> m_OnShow;
    Signal<> m_WillHide;
    Signal<> m_OnHide;

    bool IsMoving() const { return isMoving; }
    bool IsShowing() const { return isShowing; }
    Vec2 VisiblePosition() const { return visiblePosition; }
    Vec2 HiddenPosition() const { return hiddenPosition; }

    virtual void Show();
    virtual void Hide() { Hide(nullptr); }
    virtual void Hide(Callback callback);

protected:
    void Awake() override;

private:
    FrameTask _Show();
    FrameTask _Hide(Callback callback);

    bool isMoving = false;
    Vec2 visiblePosition{0.0f};
    Vec2 hiddenPosition{0.0f};
    std::optional<CanvasMover> mover_;
};

}  // namespace sixdice
