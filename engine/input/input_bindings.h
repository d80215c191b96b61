#pragma once
// Named axes, buttons and keys with the game's default bindings.

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key_code.h"

namespace survival {

enum class AxisSource { Keys, MouseX, MouseY, MouseScroll };

/// An axis from -1 to 1 made of keys, or a mouse movement.
struct AxisBinding {
    std::string name;
    AxisSource source = AxisSource::Keys;
    KeyCode positive = KeyCode::None;
    KeyCode negative = KeyCode::None;
    KeyCode altPositive = KeyCode::None;
    KeyCode altNegative = KeyCode::None;
    /// Key axes: units per second towards the pressed direction. Mouse axes: factor per pixel
    /// (per notch for the wheel).
    float sensitivity = 3;
    /// Key axes: units per second back to 0 when no key is held.
    float gravity = 3;
    /// Key axes: jump to 0 first when the opposite direction is pressed.
    bool snap = true;
    bool invert = false;
};

/// A button made of one or more keys (mouse buttons are keys too).
struct ButtonBinding {
    std::string name;
    std::vector<KeyCode> keys;
};

/// A key the game reads by its purpose ("Interact"), so every default sits in one table.
struct NamedKey {
    std::string name;
    KeyCode key = KeyCode::None;
};

class InputBindings {
  public:
    /// The game's defaults: movement on WASD and arrows, "Horizontal2" on Q/E, mouse axes,
    /// "Jump" on Space, "Primary" and "Secondary" on the mouse buttons, "Submit" and "Cancel", and
    /// the named keys: interact F, main panel Tab, reload and construction rotation R, run Left
    /// Shift, crouch C, crawl V, free look Left Alt, chat Return, hotbar 1..9, 0.
    static InputBindings Defaults();

    const AxisBinding* FindAxis(std::string_view name) const;
    const ButtonBinding* FindButton(std::string_view name) const;
    /// The key bound to a purpose, KeyCode::None when the name is unknown.
    KeyCode Key(std::string_view name) const;

    /// Adds or replaces by name.
    void SetAxis(AxisBinding axis);
    void SetButton(ButtonBinding button);
    void SetKey(std::string name, KeyCode key);

    const std::vector<AxisBinding>& axes() const { return axes_; }
    const std::vector<ButtonBinding>& buttons() const { return buttons_; }
    const std::vector<NamedKey>& keys() const { return keys_; }

  private:
    std::vector<AxisBinding> axes_;
    std::vector<ButtonBinding> buttons_;
    std::vector<NamedKey> keys_;
};

}  // namespace survival
