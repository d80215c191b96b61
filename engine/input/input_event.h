#pragma once
// One thing a device reported. Backends queue these; Input applies them in order, so a key
// pressed and released between two frames still counts as pressed once.

#include <string>

#include "engine/input/key_code.h"
#include "engine/math/vector.h"

namespace survival {

struct InputEvent {
    enum class Type {
        KeyDown,
        KeyUp,
        MouseMove,   // position in window pixels, y down; delta since the last move
        MouseWheel,  // delta: notches, y positive away from the user
        Text,        // typed characters, UTF-8
        TouchBegin,
        TouchMove,
        TouchEnd,
        AxisOverride,  // an axis held at `value` until cleared (bots, on-screen controls)
        AxisClear,
    };
    Type type = Type::KeyDown;
    KeyCode key = KeyCode::None;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    int fingerId = 0;
    std::string text;  // Text: the characters; AxisOverride/AxisClear: the axis name
    float value = 0;

    static InputEvent Of(Type type) {
        InputEvent e;
        e.type = type;
        return e;
    }
    static InputEvent OfKey(Type type, KeyCode key) {
        InputEvent e = Of(type);
        e.key = key;
        return e;
    }
    static InputEvent OfPointer(Type type, Vec2 position, Vec2 delta = {0, 0}, int fingerId = 0) {
        InputEvent e = Of(type);
        e.position = position;
        e.delta = delta;
        e.fingerId = fingerId;
        return e;
    }
    static InputEvent OfText(Type type, std::string text, float value = 0) {
        InputEvent e = Of(type);
        e.text = std::move(text);
        e.value = value;
        return e;
    }
};

}  // namespace survival
