/*
 * Translates SDL events into the game's input events and passes cursor, text entry and clipboard
 * requests to SDL. Handle appends to a queue as the window's events arrive, and Poll empties it,
 * so events keep their order between the two. Keys and mouse buttons without a KeyCode are
 * dropped, and so are mouse events that SDL makes up from touches.
 */
#include "engine/input/sdl_input.h"

#include <SDL.h>

namespace survival {

namespace {

// Works on scancodes, which name physical positions, so WASD stays in the same place on any
// keyboard layout. The three ranges rely on both enums listing these keys consecutively and in the
// same order.
KeyCode FromScancode(SDL_Scancode code) {
    using K = KeyCode;
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<K>(static_cast<int>(K::A) + (code - SDL_SCANCODE_A));
    // SDL places 0 after 9, while KeyCode places Alpha0 before Alpha1, so 0 cannot join this range
    // and has its own case below.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<K>(static_cast<int>(K::Alpha1) + (code - SDL_SCANCODE_1));
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<K>(static_cast<int>(K::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
        case SDL_SCANCODE_0:
            return K::Alpha0;
        case SDL_SCANCODE_BACKSPACE:
            return K::Backspace;
        case SDL_SCANCODE_TAB:
            return K::Tab;
        case SDL_SCANCODE_RETURN:
        // The keypad's Enter counts as Return, so bindings need only one key for both.
        case SDL_SCANCODE_KP_ENTER:
            return K::Return;
        case SDL_SCANCODE_ESCAPE:
            return K::Escape;
        case SDL_SCANCODE_SPACE:
            return K::Space;
        case SDL_SCANCODE_DELETE:
            return K::Delete;
        case SDL_SCANCODE_INSERT:
            return K::Insert;
        case SDL_SCANCODE_HOME:
            return K::Home;
        case SDL_SCANCODE_END:
            return K::End;
        case SDL_SCANCODE_PAGEUP:
            return K::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return K::PageDown;
        case SDL_SCANCODE_UP:
            return K::UpArrow;
        case SDL_SCANCODE_DOWN:
            return K::DownArrow;
        case SDL_SCANCODE_LEFT:
            return K::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return K::RightArrow;
        case SDL_SCANCODE_MINUS:
            return K::Minus;
        case SDL_SCANCODE_EQUALS:
            return K::Equals;
        case SDL_SCANCODE_COMMA:
            return K::Comma;
        case SDL_SCANCODE_PERIOD:
            return K::Period;
        case SDL_SCANCODE_SLASH:
            return K::Slash;
        case SDL_SCANCODE_GRAVE:
            return K::BackQuote;
        case SDL_SCANCODE_LSHIFT:
            return K::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return K::RightShift;
        case SDL_SCANCODE_LCTRL:
            return K::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return K::RightControl;
        case SDL_SCANCODE_LALT:
            return K::LeftAlt;
        case SDL_SCANCODE_RALT:
            return K::RightAlt;
        default:
            return K::None;
    }
}

// An offset would not work here: SDL numbers the buttons left, middle, right, while Mouse1 is the
// right button and Mouse2 the middle one.
KeyCode FromMouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return KeyCode::Mouse0;
        case SDL_BUTTON_RIGHT:
            return KeyCode::Mouse1;
        case SDL_BUTTON_MIDDLE:
            return KeyCode::Mouse2;
        case SDL_BUTTON_X1:
            return KeyCode::Mouse3;
        case SDL_BUTTON_X2:
            return KeyCode::Mouse4;
        default:
            return KeyCode::None;
    }
}

}  // namespace

void SdlInput::Handle(const SDL_Event& event) {
    using T = InputEvent::Type;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat sends further key-down events while a key is held; passing them on would
            // look like new presses.
            if (event.key.repeat) break;
            const KeyCode key = FromScancode(event.key.keysym.scancode);
            if (key == KeyCode::None) break;
            queue_.push_back(
                InputEvent::OfKey(event.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp, key));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL can also report a touch as a mouse click. The finger events below already cover
            // it, so taking both would count one tap twice.
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            const KeyCode key = FromMouseButton(event.button.button);
            if (key == KeyCode::None) break;
            queue_.push_back(
                InputEvent::OfKey(event.type == SDL_MOUSEBUTTONDOWN ? T::KeyDown : T::KeyUp, key));
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            // The relative values come from SDL rather than from subtracting positions, because in
            // relative mode the pointer stays put while xrel and yrel still report movement.
            queue_.push_back(
                InputEvent::OfPointer(T::MouseMove, {float(event.motion.x), float(event.motion.y)},
                                      {float(event.motion.xrel), float(event.motion.yrel)}));
            break;
        case SDL_MOUSEWHEEL: {
            // With flipped ("natural") scrolling SDL reports the opposite sign, so a y of -1
            // becomes 1 and positive y keeps meaning away from the user.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            queue_.push_back(InputEvent::OfPointer(
                T::MouseWheel, {0, 0}, {flip * float(event.wheel.x), flip * float(event.wheel.y)}));
            break;
        }
        case SDL_TEXTINPUT:
            // The text lives in the event's own buffer; converting it to std::string copies it, so
            // it outlives the event.
            queue_.push_back(InputEvent::OfText(T::Text, event.text.text));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            // SDL gives finger positions as fractions from 0 to 1. Scaling by the window size puts
            // them in the same units as the mouse: x = 0.25 in a window 1280 wide becomes 320. The
            // size is read for each event, so a resize takes effect at once.
            SDL_GetWindowSize(window_, &w, &h);
            const T type = event.type == SDL_FINGERDOWN ? T::TouchBegin
                           : event.type == SDL_FINGERUP ? T::TouchEnd
                                                        : T::TouchMove;
            queue_.push_back(InputEvent::OfPointer(
                type, {event.tfinger.x * float(w), event.tfinger.y * float(h)}, {0, 0},
                static_cast<int>(event.tfinger.fingerId)));
            break;
        }
        default:
            break;
    }
}

// Appends after whatever the caller's list already holds, then clears the queue so that no event
// is delivered twice.
void SdlInput::Poll(std::vector<InputEvent>& events) {
    events.insert(events.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

void SdlInput::ApplyCursor(CursorLockMode lock, bool visible) {
    SDL_SetRelativeMouseMode(lock == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    // A locked cursor stays hidden even when the game asks for a visible one.
    SDL_ShowCursor(visible && lock != CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
}

void SdlInput::SetTextInput(bool active) {
    if (active)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

bool SdlInput::touchSupported() const {
    return SDL_GetNumTouchDevices() > 0;
}

std::string SdlInput::clipboardText() const {
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    // SDL allocates the clipboard text, so it must be released with SDL_free, and only after the
    // copy above is made. A null pointer is harmless here.
    SDL_free(text);
    return result;
}

}  // namespace survival
