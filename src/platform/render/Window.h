#pragma once

#include <functional>
#include <memory>
#include <string>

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
};

// The SDL window with its OpenGL ES 3.0 context. Event handling belongs to whoever polls.
class Window {
public:
    // Null, with the reason logged, when there is no display or no GLES 3.0 context can be made.
    static std::unique_ptr<Window> Create(const WindowConfig& config = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* NativeWindow() const { return window_; }
    // Hands every pending event to `handler`; returns false once the window was asked to close.
    bool PollEvents(const std::function<void(const SDL_Event&)>& handler = {});
    bool CloseRequested() const { return closeRequested_; }
    void SwapBuffers();
    // Framebuffer pixels; differs from the window size on high-density screens.
    Vec2 DrawableSize() const;
    Vec2 WindowSize() const;

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool closeRequested_ = false;
};

}  // namespace sixdice::render
