#pragma once
// The client's SDL window with an OpenGL 3.3 core context. Works under Xvfb and with SDL's
// offscreen driver (SDL_VIDEODRIVER=offscreen) on Mesa's software renderer.

#include <functional>
#include <memory>
#include <string>

#include "engine/math/vector.h"

struct SDL_Window;
union SDL_Event;

namespace survival {

struct WindowSettings {
    std::string title = "survival";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    /// Wait for the display between frames; off for screenshots and measurements.
    bool vsync = true;
};

class Window {
  public:
    /// Opens a window and makes its context current; nullptr (logged) when there is no
    /// display or no OpenGL 3.3.
    static std::unique_ptr<Window> Open(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    /// Size of the drawing area in pixels.
    Vec2 size() const;
    int width() const;
    int height() const;

    /// Hands every pending event to `handle`; false once the window was asked to close.
    bool PollEvents(const std::function<void(const SDL_Event&)>& handle);
    /// Shows the frame just drawn.
    void Present();
    /// The GL renderer's name ("llvmpipe ..."), for logs.
    std::string rendererName() const;

  private:
    Window(SDL_Window* window, void* context) : window_(window), context_(context) {}
    SDL_Window* window_;
    void* context_;
    bool closeRequested_ = false;
};

}  // namespace survival
