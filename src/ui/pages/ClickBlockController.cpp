/*
 * Fades a blocking image in and out behind pages. Callers go through SendMessageUpwards, which
 * turns a message name into ShowOverlay or HideOverlay on the blockers it meets while climbing the
 * parents. Both stop the running fade before starting their own, so two fades never write the
 * alpha at once.
 */
#include "ui/pages/ClickBlockController.h"

#include <algorithm>
#include <string>

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui2d/Image.h"

namespace sixdice {

void ClickBlockController::Start() {
    // A show asked for before the first frame must not be undone by the start-up reset.
    if (blockingImage == nullptr || fadeRequested_) {
        return;
    }
    blockingImage->SetEnabled(false);
    blockingImage->color = ui2d::Color{0.0f, 0.0f, 0.0f, 0.0f};
}

void ClickBlockController::ShowOverlay() {
    fadeRequested_ = true;
    StopAllTasks();
    StartTask(FadeIn(), "ShowOverlay");
}

void ClickBlockController::HideOverlay() {
    fadeRequested_ = true;
    StopAllTasks();
    StartTask(FadeOut(), "HideOverlay");
}

bool ClickBlockController::UpdateOpacity(float startOpacity, float endOpacity, double startTime) {
    // Halfway through a fade from 0 to 0.4, t is 0.5 and the alpha 0.2. A duration of zero or less
    // gives t = 1, so the end opacity is set on the first call.
    const double t = animDuration > 0.0f ? (GetScene().Time().realTime - startTime) / animDuration : 1.0;
    const float clamped = static_cast<float>(std::clamp(t, 0.0, 1.0));
    if (blockingImage != nullptr) {
        blockingImage->color.a = startOpacity + (endOpacity - startOpacity) * clamped;
    }
    return t >= 1.0;
}

FrameTask ClickBlockController::FadeIn() {
    const double startTime = GetScene().Time().realTime;
    // The image is enabled before the fade begins, so it can block taps while it is still nearly
    // transparent.
    if (blockingImage != nullptr) {
        blockingImage->SetEnabled(true);
    }
    while (!UpdateOpacity(0.0f, BLOCKING_OPACITY, startTime)) {
        co_await NextFrame();
    }
}

FrameTask ClickBlockController::FadeOut() {
    const double startTime = GetScene().Time().realTime;
    while (!UpdateOpacity(BLOCKING_OPACITY, 0.0f, startTime)) {
        co_await NextFrame();
    }
    // Disabled after the last step, because an enabled image could still take taps at zero alpha.
    if (blockingImage != nullptr) {
        blockingImage->SetEnabled(false);
    }
}

void ClickBlockController::SendMessageUpwards(const Entity& from, std::string_view message) {
    const bool show = message == SHOW_OVERLAY;
    // An unknown name is rejected here; past this point, anything that is not a show is treated as
    // a hide.
    if (!show && message != HIDE_OVERLAY) {
        Log::Error("ClickBlockController has no operation named " + std::string(message));
        return;
    }
    for (const Entity* entity = &from; entity != nullptr; entity = entity->Parent()) {
        for (ClickBlockController* blocker : entity->GetComponents<ClickBlockController>()) {
            if (show) {
                blocker->ShowOverlay();
            } else {
                blocker->HideOverlay();
            }
        }
    }
}

}  // namespace sixdice
