#pragma once
// The input backend of the client window: turns SDL events into input events. The window's
// loop hands every SDL event to Handle; the world's Input polls at the start of the frame.

#include <vector>

#include "engine/input/input_backend.h"

union SDL_Event;
struct SDL_Window;

namespace survival {

class SdlInput final : public InputBackend {
  public:
    explicit SdlInput(SDL_Window* window) : window_(window) {}

    /// Queues what the event means for the game; other events are ignored.
    void Handle(const SDL_Event& event);

    void Poll(std::vector<InputEvent>& events) override;
    void ApplyCursor(CursorLockMode lock, bool visible) override;
    void SetTextInput(bool active) override;
    bool touchSupported() const override;
    std::string clipboardText() const override;

  private:
    SDL_Window* window_;
    std::vector<InputEvent> queue_;
};

}  // namespace survival
