#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Math.h"

struct SDL_Window;
union SDL_Event;

namespace sixdice::render {

struct WindowConfig {
    std::string title = "Six Dice";
    int width = 540;  // portrait phone shape
    int height = 960;
    bool resizable = true;
    bool hidden = false;  // for screenshots and tests
    bool vsync = true;
};

// The SDL window with its OpenGL ES 3.0 context. Event handling belongs to whoever polls.
class Window {
public:
    // Null, with the reason logged, when there is no display or no GLES 3.0 context can be made.
    // A display SDL could only stand in for with an invisible one counts as none, and sets `noDisplay`.
    static std::unique_ptr<Window> Create(const WindowConfig& config = {}, bool* noDisplay = nullptr);
    // Why there is surely no display to open a window on (a desktop with neither an X nor a Wayland
    // display named), or empty when there may be one. A video driver named in SDL_VIDEODRIVER is
    // taken at its word.
    static std::string NoDisplayReason();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* NativeWindow() const { return window_; }
    // Hands every pending event to `handler`; returns false once the window was asked to close.
    bool PollEvents(const std::function<void(const SDL_Event&)>& handler = {});
    bool CloseRequested() const { return closeRequested_; }
    // Sleeps until an event is pending or `maxMilliseconds` have passed, whichever comes first.
    void WaitForEvent(double maxMilliseconds);
    // Whether the window was shown, exposed or resized since the last call: its picture is to be
    // drawn again even if nothing in it changed.
    bool TakeExposed() { return std::exchange(exposed_, false); }
    void SwapBuffers();
    // Framebuffer pixels; differs from the window size on high-density screens.
    Vec2 DrawableSize() const;
    Vec2 WindowSize() const;

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool closeRequested_ = false;
    bool exposed_ = true;
};

}  // namespace sixdice::render
