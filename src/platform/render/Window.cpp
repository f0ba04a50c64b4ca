#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Log.h"

namespace sixdice::render {

namespace {
bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}
}  // namespace

std::string Window::NoDisplayReason() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (!Named("SDL_VIDEODRIVER") && !Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) {
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
#endif
    return {};
}

std::unique_ptr<Window> Window::Create(const WindowConfig& config, bool* noDisplay) {
    if (noDisplay != nullptr) {
        *noDisplay = false;
    }
    if (const std::string reason = NoDisplayReason(); !reason.empty()) {
        Log::Error("Window: no display: " + reason);
        if (noDisplay != nullptr) {
            *noDisplay = true;
        }
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Window: no video device: ") + SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver != nullptr ? driver : "";
    if (!Named("SDL_VIDEODRIVER") && (chosen == "offscreen" || chosen == "dummy")) {
        // Nobody would see the game: SDL found no display and stood in with an invisible one.
        Log::Error("Window: no display: SDL found only its " + chosen + " video driver");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (noDisplay != nullptr) {
            *noDisplay = true;
        }
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer multisamples its own framebuffer, so the window's needs no samples.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    std::unique_ptr<Window> window(new Window());
    window->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       config.width, config.height, flags);
    if (window->window_ == nullptr) {
        Log::Error(std::string("Window: cannot create the window: ") + SDL_GetError());
        return nullptr;  // the destructor closes the video subsystem
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (window->context_ == nullptr) {
        Log::Error(std::string("Window: no OpenGL ES 3.0 context: ") + SDL_GetError());
        return nullptr;  // the destructor closes the window and the video subsystem
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);
    // Swaps wait for the display's refresh where the driver can (adaptive first: a late frame is shown
    // at once rather than a whole refresh later); the game loop also keeps to 60 frames a second itself
    // for drivers that cannot.
    if (config.vsync && SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0) {
        Log::Info(std::string("Window: no vsync: ") + SDL_GetError());
    }
    if (!config.vsync) {
        SDL_GL_SetSwapInterval(0);
    }
    return window;
}

Window::~Window() {
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last SDL user shuts the library down, which also releases its D-Bus connection.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

bool Window::PollEvents(const std::function<void(const SDL_Event&)>& handler) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            closeRequested_ = true;
        }
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
             event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             event.window.event == SDL_WINDOWEVENT_RESTORED)) {
            exposed_ = true;
        }
        if (handler) {
            handler(event);
        }
    }
    return !closeRequested_;
}

void Window::WaitForEvent(double maxMilliseconds) {
    const int timeout = static_cast<int>(std::ceil(std::max(maxMilliseconds, 0.0)));
    // A null event leaves the pending one queued for PollEvents.
    SDL_WaitEventTimeout(nullptr, timeout);
}

void Window::SwapBuffers() {
    SDL_GL_SwapWindow(window_);
}

Vec2 Window::DrawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Vec2(static_cast<float>(w), static_cast<float>(h));
}

Vec2 Window::WindowSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Vec2(static_cast<float>(w), static_cast<float>(h));
}

}  // namespace sixdice::render
