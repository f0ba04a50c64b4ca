#pragma once

#include <string_view>

#include "platform/core/Component.h"

namespace sixdice {

class Entity;

namespace ui2d {
class Image;
}

// A full-screen image behind pages and overlays: while shown it takes every tap meant for the 3D
// table and dims the view to 40 % black. Pages and overlays reach it by message, so it must sit on
// one of their ancestors.
class ClickBlockController : public Component {
public:
    static constexpr std::string_view SHOW_OVERLAY = "ShowOverlay";
    static constexpr std::string_view HIDE_OVERLAY = "HideOverlay";
    static constexpr float BLOCKING_OPACITY = 0.4f;

    ClickBlockController() = default;
    explicit ClickBlockController(ui2d::Image* image) : blockingImage(image) {}

    float animDuration = 0.5f;
    ui2d::Image* blockingImage = nullptr;

    void ShowOverlay();
    void HideOverlay();
    // Sets the alpha for the fade begun at startTime; true once the fade is complete.
    bool UpdateOpacity(float startOpacity, float endOpacity, double startTime);

    // Runs the operation named by message on every click blocker on `from` and its ancestors.
    static void SendMessageUpwards(const Entity& from, std::string_view message);

protected:
    void Start() override;

private:
    FrameTask FadeIn();
    FrameTask FadeOut();

    bool fadeRequested_ = false;
};

}  // namespace sixdice
