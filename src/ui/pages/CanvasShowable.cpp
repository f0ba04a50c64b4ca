/*
 * Slides a panel between two places worked out once in Awake. Show and Hide start a task that
 * flips isShowing at once, creates a fresh CanvasMover and steps it each frame, with one signal
 * before the slide and another after it. isMoving covers the slide itself, so a panel is fully
 * gone when both flags are false.
 */
#include "ui/pages/CanvasShowable.h"

#include <utility>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/ui2d/RectTransform.h"

namespace sixdice {

CanvasShowable::CanvasShowable(const ShowableSettings& settings)
    : showOffset(settings.showOffset),
      animDuration(settings.animDuration),
      movementCurve(settings.movementCurve),
      isShowing(settings.isShowing) {}

void CanvasShowable::Awake() {
    const auto* rect = GetEntity().GetComponent<ui2d::RectTransform>();
    if (rect == nullptr) {
        Log::Error("CanvasShowable on " + GetEntity().name + " has no RectTransform to slide");
    }
    const Vec2 p = rect != nullptr ? rect->anchoredPosition : Vec2(0.0f);
    // The authored place counts as whichever end isShowing names. A panel authored hidden at (0,
    // 800) with showOffset (0, -800) becomes visible at (0, 0).
    if (isShowing) {
        visiblePosition = p;
        hiddenPosition = p - showOffset;
    } else {
        hiddenPosition = p;
        visiblePosition = p + showOffset;
    }
}

void CanvasShowable::Show() {
    if (isShowing) {
        return;
    }
    if (isMoving) {
        StopAllTasks();
    }
    StartTask(_Show(), "_Show");
}

void CanvasShowable::Hide(Callback callback) {
    // When the panel is already hidden or on its way out, the callback is dropped without being
    // run.
    if (!isShowing) {
        return;
    }
    // The task cut off here never reaches its closing signal or callback; the new task takes over
    // isMoving.
    if (isMoving) {
        StopAllTasks();
    }
    StartTask(_Hide(std::move(callback)), "_Hide");
}

FrameTask CanvasShowable::_Show() {
    m_WillShow.Invoke();
    isMoving = true;
    isShowing = true;
    mover_.emplace(GetEntity(), visiblePosition, animDuration, movementCurve);
    while (mover_->DidMove()) {
        co_await NextFrame();
    }
    isMoving = false;
    m_OnShow.Invoke();
}

FrameTask CanvasShowable::_Hide(Callback callback) {
    m_WillHide.Invoke();
    isMoving = true;
    isShowing = false;
    mover_.emplace(GetEntity(), hiddenPosition, animDuration, movementCurve);
    while (mover_->DidMove()) {
        co_await NextFrame();
    }
    isMoving = false;
    m_OnHide.Invoke();
    if (callback) {
        callback();
    }
}

}  // namespace sixdice
