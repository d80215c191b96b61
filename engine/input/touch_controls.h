#pragma once
// The on-screen controls of phones: a joystick for movement, a look area and buttons for jump,
// crouch, interact, use, reload and the hotbar. It stands between a device backend and Input
// and turns the touches that land on it into the axes, mouse movement and keys that keyboard
// and mouse give, so gameplay reads the same queries whichever is used. Touches elsewhere pass
// through untouched. With `mouseAsFinger` the mouse's left button is a finger (desktops).
//
//   auto touch = std::make_shared<TouchControls>(sdlInput, input.bindings());
//   input.SetBackend(touch);
//   touch->SetScreenSize({1280, 720});

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_backend.h"
#include "engine/input/input_bindings.h"

namespace survival {

struct TouchButton {
    /// "Jump", "Crouch", "Interact", "Use", "Reload", "1" ... for the hotbar.
    std::string name;
    KeyCode key = KeyCode::None;
    /// Centre and radius in window pixels, from the last screen size.
    Vec2 centre{0, 0};
    float radius = 0;
    bool held = false;
};

class TouchControls final : public InputBackend {
  public:
    /// `inner` may be null (tests inject every event); the keys come from `bindings`.
    TouchControls(std::shared_ptr<InputBackend> inner, const InputBindings& bindings);

    /// The left mouse button acts as a finger and the pointer stays free.
    bool mouseAsFinger = false;
    /// Pixels of look-area drag per pixel of mouse movement.
    float lookScale = 1;
    /// Hotbar buttons shown (keys "Hotbar1" ...).
    static constexpr int kHotbarButtons = 5;

    /// Lays the controls out for a window of `size` pixels.
    void SetScreenSize(Vec2 size);
    Vec2 screenSize() const { return screen_; }
    /// Shows or hides the layer; hidden, it lets every touch through and holds nothing.
    void SetVisible(bool visible);
    bool visible() const { return visible_; }

    /// Queues a device event as if the inner backend had sent it (scripted touches).
    void Inject(const InputEvent& event) { injected_.push_back(event); }

    Vec2 joystickCentre() const { return joystickCentre_; }
    float joystickRadius() const { return joystickRadius_; }
    /// Where the stick points, length at most 1, y down.
    Vec2 joystickOffset() const { return stick_; }
    /// The look area: the right half of the screen, less the buttons.
    bool InLookArea(Vec2 position) const;
    const std::vector<TouchButton>& buttons() const { return buttons_; }
    const TouchButton* FindButton(std::string_view name) const;

    void Poll(std::vector<InputEvent>& events) override;
    void ApplyCursor(CursorLockMode lock, bool visible) override;
    void SetTextInput(bool active) override {
        if (inner_) inner_->SetTextInput(active);
    }
    bool mousePresent() const override {
        return !mouseAsFinger && inner_ && inner_->mousePresent();
    }
    bool touchSupported() const override { return true; }
    std::string clipboardText() const override { return inner_ ? inner_->clipboardText() : ""; }

  private:
    enum class Role { Joystick, Button, Look };
    struct Finger {
        int id = 0;
        Role role = Role::Look;
        std::size_t button = 0;
        Vec2 position{0, 0};
    };
    /// Handles one device event; false when it is not ours and passes through.
    bool Handle(const InputEvent& event, std::vector<InputEvent>& out);
    bool Begin(int id, Vec2 position, std::vector<InputEvent>& out);
    bool Move(int id, Vec2 position, std::vector<InputEvent>& out);
    bool End(int id, std::vector<InputEvent>& out);
    void MoveStick(Vec2 position, std::vector<InputEvent>& out);
    void ReleaseAll(std::vector<InputEvent>& out);
    Finger* FindFinger(int id);

    std::shared_ptr<InputBackend> inner_;
    KeyCode primary_ = KeyCode::Mouse0;
    std::vector<TouchButton> buttons_;
    std::vector<Finger> fingers_;
    std::vector<InputEvent> injected_, raw_;
    Vec2 screen_{1280, 720};
    Vec2 joystickCentre_{0, 0};
    float joystickRadius_ = 0;
    Vec2 stick_{0, 0};
    Vec2 mouse_{0, 0};
    CursorLockMode lock_ = CursorLockMode::None;
    bool visible_ = true;
    bool releasePending_ = false;
};

}  // namespace survival
