#pragma once
// An input backend driven by code: tests and bots press keys, move the mouse and hold axes.
// Everything queued is delivered at the next Input::BeginFrame.

#include <string>
#include <vector>

#include "engine/input/input_backend.h"

namespace survival {

class ScriptedInput final : public InputBackend {
  public:
    void Press(KeyCode key);
    void Release(KeyCode key);
    /// Press and release within one frame: GetKeyDown and GetKeyUp both see it.
    void Tap(KeyCode key);
    /// Moves the pointer to `position` (window pixels, y down).
    void MoveMouseTo(Vec2 position);
    /// Moves the pointer by `delta` pixels (mouse look).
    void MoveMouseBy(Vec2 delta);
    void Scroll(float notches);
    void Type(std::string text);
    void TouchBegin(int fingerId, Vec2 position);
    void TouchMove(int fingerId, Vec2 position);
    void TouchEnd(int fingerId);
    /// Holds a named axis at `value` until ClearAxis.
    void HoldAxis(std::string name, float value);
    void ClearAxis(std::string name);

    void Poll(std::vector<InputEvent>& events) override;
    void ApplyCursor(CursorLockMode lock, bool visible) override {
        lock_ = lock;
        visible_ = visible;
    }
    void SetTextInput(bool active) override { textInput_ = active; }
    bool mousePresent() const override { return mousePresent_; }
    bool touchSupported() const override { return touchSupported_; }
    std::string clipboardText() const override { return clipboard_; }
    void SetClipboardText(std::string text) { clipboard_ = std::move(text); }

    void SetMousePresent(bool present) { mousePresent_ = present; }
    void SetTouchSupported(bool supported) { touchSupported_ = supported; }
    /// The cursor state the game last asked for.
    CursorLockMode cursorLock() const { return lock_; }
    bool cursorVisible() const { return visible_; }
    bool textInputActive() const { return textInput_; }

  private:
    std::vector<InputEvent> queue_;
    Vec2 mouse_{0, 0};
    std::vector<std::pair<int, Vec2>> fingers_;
    CursorLockMode lock_ = CursorLockMode::None;
    bool visible_ = true;
    bool textInput_ = false;
    bool mousePresent_ = true;
    bool touchSupported_ = false;
    std::string clipboard_;
};

}  // namespace survival
