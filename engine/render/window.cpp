/*
 * Opens an SDL window with an OpenGL 3.3 core context, passes its events on and swaps its buffers.
 * Open either completes its steps or logs the reason, undoes what it has done so far and returns
 * null, so a Window that exists has both a window and a context. The context is current on the
 * thread that called Open, and GL calls belong there.
 */
#include "engine/render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/log.h"

namespace survival {

std::unique_ptr<Window> Window::Open(const WindowSettings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::Error(std::string("cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    // SDL uses these when it creates the window and the context, so setting them later would have
    // no effect on either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, flags);
    if (!window) {
        log::Error(std::string("cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        log::Error(std::string("cannot start OpenGL 3.3: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    // Epoxy reports ten times the major version plus the minor, so 3.3 is 33 and a driver
    // returning 21 is logged as 2.1. The query needs a current context.
    if (epoxy_gl_version() < 33) {
        log::Error("cannot start OpenGL 3.3: the driver offers " +
                   std::to_string(epoxy_gl_version() / 10) + "." +
                   std::to_string(epoxy_gl_version() % 10));
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Text typed into fields arrives only while a field has focus.
    SDL_StopTextInput();
    return std::unique_ptr<Window>(new Window(window, context));
}

Window::~Window() {
    // The context goes before its window, and the video subsystem last because both depend on it.
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::size() const {
    return {float(width()), float(height())};
}

int Window::width() const {
    int w = 0, h = 0;
    // Asks for the drawable in pixels, the unit glViewport takes, and does so afresh on each call,
    // so a resize shows at once.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

// Empties the event queue and returns false once closing was requested. The flag is not reset
// here, and the handler, which may be empty, still receives the closing events.
bool Window::PollEvents(const std::function<void(const SDL_Event&)>& handle) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) closeRequested_ = true;
        // SDL sends its quit event when the last window closes, so the close of this window is
        // checked separately.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            closeRequested_ = true;
        if (handle) handle(event);
    }
    return !closeRequested_;
}

// Call after drawing; anything that reads the back buffer, such as ReadPixels, has to come before.
void Window::Present() {
    SDL_GL_SwapWindow(window_);
}

std::string Window::rendererName() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // GL returns null on an error, and a std::string must not be built from null.
    return name ? name : "unknown";
}

}  // namespace survival
