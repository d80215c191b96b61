#pragma once
// A source of input events: the SDL window, a script, a bot.

#include <string>
#include <vector>

#include "engine/input/input_event.h"

namespace survival {

enum class CursorLockMode { None, Locked };

class InputBackend {
  public:
    virtual ~InputBackend() = default;
    /// Appends the events that arrived since the last call.
    virtual void Poll(std::vector<InputEvent>& events) = 0;
    /// Shows the cursor state the game asked for on the device.
    virtual void ApplyCursor(CursorLockMode /*lock*/, bool /*visible*/) {}
    /// Starts or stops text entry on the device (on-screen keyboards, IME).
    virtual void SetTextInput(bool /*active*/) {}
    virtual bool mousePresent() const { return true; }
    virtual bool touchSupported() const { return false; }
    /// The system clipboard's text (pasting into text fields); empty when there is none.
    virtual std::string clipboardText() const { return {}; }
};

}  // namespace survival
