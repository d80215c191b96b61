#pragma once
// What the player does this frame: named axes and buttons, keys, mouse, touches, cursor state.
// One per world (Input::Of); a world without a backend reads as nobody touching anything,
// which is what the server runs with.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/input/input_backend.h"
#include "engine/input/input_bindings.h"

namespace survival {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};
    /// Movement since the last frame, in pixels.
    Vec2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    Input();
    /// The input of a world, made on first use with the default bindings.
    static Input& Of(World& world);

    /// Where events come from; null for none. Shared so bots and tests can keep a handle.
    void SetBackend(std::shared_ptr<InputBackend> backend);
    InputBackend* backend() const { return backend_.get(); }

    /// Starts a frame: polls the backend, applies its events and moves the axes by `dt`.
    void BeginFrame(float dt);
    /// Applies one event at once (backends do this through BeginFrame).
    void Apply(const InputEvent& event);

    // --- named axes and buttons ---
    /// Smoothed axis value in [-1, 1] for key axes; mouse axes are the frame's movement.
    float GetAxis(std::string_view name) const;
    /// -1, 0 or 1 for key axes, without smoothing.
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;

    // --- keys and mouse buttons ---
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    /// True when any key was pressed this frame.
    bool anyKeyDown() const { return !pressed_.empty(); }
    bool GetMouseButton(int button) const { return GetKey(MouseButtonKey(button)); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(MouseButtonKey(button)); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(MouseButtonKey(button)); }

    /// Pointer position in window pixels, y down.
    Vec2 mousePosition() const { return mousePosition_; }
    /// Pointer movement this frame in pixels, y down.
    Vec2 mouseDelta() const { return mouseDelta_; }
    /// Wheel notches this frame; y positive away from the user.
    Vec2 mouseScrollDelta() const { return scrollDelta_; }
    bool mousePresent() const { return backend_ ? backend_->mousePresent() : false; }
    /// Characters typed this frame, UTF-8.
    const std::string& inputString() const { return inputString_; }
    /// The system clipboard's text, empty without a backend.
    std::string clipboardText() const { return backend_ ? backend_->clipboardText() : ""; }

    // --- touches ---
    bool touchSupported() const { return backend_ ? backend_->touchSupported() : false; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// Touch `index` of this frame (0 <= index < touchCount).
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }

    // --- cursor and text focus ---
    CursorLockMode cursorLockState() const { return cursorLock_; }
    bool cursorVisible() const { return cursorVisible_; }
    void SetCursorLockState(CursorLockMode lock);
    void SetCursorVisible(bool visible);
    /// Whether a text field of the interface has focus; game keys are ignored meanwhile.
    bool textFieldFocused() const { return textFieldFocused_; }
    void SetTextFieldFocused(bool focused);

    InputBindings& bindings() { return bindings_; }
    const InputBindings& bindings() const { return bindings_; }
    /// The key bound to a purpose ("Interact"), see InputBindings::Defaults.
    KeyCode Key(std::string_view name) const { return bindings_.Key(name); }

  private:
    float KeyAxisTarget(const AxisBinding& axis) const;
    const AxisBinding* Axis(std::string_view name) const;
    const ButtonBinding* Button(std::string_view name) const;

    std::shared_ptr<InputBackend> backend_;
    InputBindings bindings_;
    std::unordered_set<KeyCode> held_, pressed_, released_;
    std::unordered_map<std::string, float> smoothed_;
    std::unordered_map<std::string, float> overrides_;
    Vec2 mousePosition_{0, 0}, mouseDelta_{0, 0}, scrollDelta_{0, 0};
    std::string inputString_;
    std::vector<Touch> touches_;
    std::vector<InputEvent> pending_;
    CursorLockMode cursorLock_ = CursorLockMode::None;
    bool cursorVisible_ = true;
    bool textFieldFocused_ = false;
    mutable std::unordered_set<std::string> warned_;
};

}  // namespace survival
