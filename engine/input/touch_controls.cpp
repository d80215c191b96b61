/*
 * Wraps another input backend and turns touches on an on-screen stick, buttons and look area into
 * axis, key and mouse-move events. Poll collects the inner backend's events and the injected ones,
 * and Handle either consumes each event or lets it pass through. A finger gets its role in Begin
 * and keeps it until End, wherever it slides. Layout, hit tests and finger records share buttons_
 * by index, so its order must not change while fingers are down.
 */
#include "engine/input/touch_controls.h"

#include <algorithm>
#include <cmath>

namespace survival {

namespace {
// The mouse's finger id; device fingers are never negative.
constexpr int kMouseFinger = -1;

// Only the first key of a button is used. KeyCode::None marks a control without a key, which Begin
// then skips.
KeyCode FirstKey(const InputBindings& bindings, std::string_view button) {
    const ButtonBinding* binding = bindings.FindButton(button);
    return binding && !binding->keys.empty() ? binding->keys.front() : KeyCode::None;
}

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
}  // namespace

TouchControls::TouchControls(std::shared_ptr<InputBackend> inner, const InputBindings& bindings)
    : inner_(std::move(inner)), primary_(FirstKey(bindings, "Primary")) {
    // The first five entries must stay the action buttons in this order: SetScreenSize places them
    // by index and treats the rest as the hotbar.
    buttons_ = {{"Jump", FirstKey(bindings, "Jump")},
                {"Crouch", bindings.Key("Crouch")},
                {"Interact", bindings.Key("Interact")},
                {"Use", primary_},
                {"Reload", bindings.Key("Reload")}};
    for (int i = 1; i <= kHotbarButtons; ++i)
        buttons_.push_back({std::to_string(i), bindings.Key("Hotbar" + std::to_string(i))});
    // Lays the controls out for the initial screen_ value, so they have positions before the first
    // real size arrives.
    SetScreenSize(screen_);
}

void TouchControls::SetScreenSize(Vec2 size) {
    // Written as a negated comparison so that NaN is rejected too; the previous layout then stays.
    if (!(size.x > 0) || !(size.y > 0)) return;
    screen_ = size;
    // Sizes follow the shorter side, so they stay the same when the screen is turned. On 2000 x
    // 1000 the unit is 1000, the stick's radius 120 and its centre (192, 500).
    const float unit = std::min(size.x, size.y);
    joystickRadius_ = unit * 0.12f;
    // The stick sits at the left edge's middle, clear of the chat window in the corner below.
    joystickCentre_ = {joystickRadius_ * 1.6f, size.y * 0.5f};
    // Action buttons in a block in the bottom right corner, the hotbar in a row above it.
    const float big = unit * 0.065f, small = unit * 0.042f, gap = 2.3f * big;
    const Vec2 corner{size.x - big * 1.4f, size.y - big * 1.4f};
    // Offsets from the corner button, in the order of buttons_: Jump in the corner, Crouch to its
    // left, Interact above Crouch, Use above Jump, Reload at the far left. A gap of 2.3 radii
    // keeps neighbouring circles apart.
    const Vec2 actions[] = {{0, 0}, {-gap, 0}, {-gap, -gap}, {0, -gap}, {-2 * gap, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        buttons_[i].centre = corner + actions[i];
        buttons_[i].radius = big;
    }
    // Clears the upper action row: on 2000 x 1000 that row's top edge is at 694.5, and the hotbar
    // circles, centred at 618.9 with radius 42, end at 660.9.
    const float rowY = corner.y - gap - big - small * 1.8f;
    for (std::size_t i = 5; i < buttons_.size(); ++i) {
        // Counts back from the last button, so the highest number sits at the right edge.
        const float fromRight = static_cast<float>(buttons_.size() - 1 - i);
        buttons_[i].centre = {size.x - small * 1.4f - fromRight * small * 2.5f, rowY};
        buttons_[i].radius = small;
    }
}

void TouchControls::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // There is no event list to write to here, so the release waits for the next Poll. Showing the
    // controls again before then does not cancel it.
    if (!visible) releasePending_ = true;
}

bool TouchControls::InLookArea(Vec2 position) const {
    return position.x >= screen_.x * 0.5f && position.y >= 0 && position.y <= screen_.y;
}

const TouchButton* TouchControls::FindButton(std::string_view name) const {
    for (const auto& button : buttons_)
        if (button.name == name) return &button;
    return nullptr;
}

// The pointer is valid only until fingers_ next grows or shrinks.
TouchControls::Finger* TouchControls::FindFinger(int id) {
    for (auto& finger : fingers_)
        if (finger.id == id) return &finger;
    return nullptr;
}

void TouchControls::ApplyCursor(CursorLockMode lock, bool visible) {
    // Kept even when the inner backend is told otherwise, because Handle uses it to tell the world
    // view from an open window.
    lock_ = lock;
    // A mouse that plays a finger must stay free to reach the controls.
    if (!inner_) return;
    if (mouseAsFinger)
        inner_->ApplyCursor(CursorLockMode::None, true);
    else
        inner_->ApplyCursor(lock, visible);
}

void TouchControls::Poll(std::vector<InputEvent>& events) {
    raw_.clear();
    if (inner_) inner_->Poll(raw_);
    raw_.insert(raw_.end(), injected_.begin(), injected_.end());
    injected_.clear();
    // Releases go out before this frame's events, so old keys and axes are let go before anything
    // new is applied.
    if (releasePending_) {
        ReleaseAll(events);
        releasePending_ = false;
    }
    for (const auto& event : raw_)
        if (!Handle(event, events)) events.push_back(event);
}

// Returns true when the event is consumed; Poll forwards the others unchanged.
bool TouchControls::Handle(const InputEvent& event, std::vector<InputEvent>& out) {
    using T = InputEvent::Type;
    if (mouseAsFinger) {
        switch (event.type) {
            case T::MouseMove:
                mouse_ = event.position;
                // Without a finger down the pointer only points (the interface's hover): no look.
                if (!Move(kMouseFinger, mouse_, out))
                    out.push_back(InputEvent::OfPointer(T::MouseMove, mouse_));
                return true;
            case T::KeyDown:
            case T::KeyUp:
                // Other keys leave this switch, match nothing in the one below and are passed on.
                if (event.key != KeyCode::Mouse0) break;
                if (event.type == T::KeyDown ? Begin(kMouseFinger, mouse_, out)
                                             : End(kMouseFinger, out))
                    return true;
                // Off the controls a click is the interface's while a window frees the cursor;
                // in the world view it does nothing, as a tap on a phone's screen.
                return lock_ == CursorLockMode::Locked;
            default:
                break;
        }
    }
    switch (event.type) {
        case T::TouchBegin:
            return Begin(event.fingerId, event.position, out);
        case T::TouchMove:
            return Move(event.fingerId, event.position, out);
        case T::TouchEnd:
            return End(event.fingerId, out);
        default:
            return false;
    }
}

bool TouchControls::Begin(int id, Vec2 position, std::vector<InputEvent>& out) {
    // Hidden controls, or a finger that is already tracked, leave the event to the game.
    if (!visible_ || FindFinger(id)) return false;
    // Buttons are tested first, then the stick, then the look area, so a button inside the look
    // area wins.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        TouchButton& button = buttons_[i];
        if (Length(position - button.centre) > button.radius || button.key == KeyCode::None)
            continue;
        fingers_.push_back({id, Role::Button, i, position});
        // A second finger on a held button joins it without another KeyDown; End sends the KeyUp
        // when the last one lifts.
        if (!button.held) out.push_back(InputEvent::OfKey(InputEvent::Type::KeyDown, button.key));
        button.held = true;
        return true;
    }
    const bool stickFree = std::none_of(fingers_.begin(), fingers_.end(),
                                        [](const Finger& f) { return f.role == Role::Joystick; });
    // The stick accepts touches up to half a radius outside its rim: with radius 120, up to 180
    // pixels from the centre. Only one finger can hold it.
    if (stickFree && Length(position - joystickCentre_) <= joystickRadius_ * 1.5f) {
        fingers_.push_back({id, Role::Joystick, 0, position});
        // The stick deflects on the touch itself, without waiting for a move.
        MoveStick(position, out);
        return true;
    }
    if (InLookArea(position)) {
        fingers_.push_back({id, Role::Look, 0, position});
        return true;
    }
    return false;
}

bool TouchControls::Move(int id, Vec2 position, std::vector<InputEvent>& out) {
    Finger* finger = FindFinger(id);
    if (!finger) return false;
    // Measured from the previous event, so the stored position must be updated only afterwards.
    const Vec2 delta = position - finger->position;
    finger->position = position;
    if (finger->role == Role::Joystick) MoveStick(position, out);
    if (finger->role == Role::Look)
        out.push_back(
            InputEvent::OfPointer(InputEvent::Type::MouseMove, mouse_, delta * lookScale));
    return true;
}

bool TouchControls::End(int id, std::vector<InputEvent>& out) {
    Finger* finger = FindFinger(id);
    if (!finger) return false;
    // Copied because the erase below invalidates the pointer.
    const Finger ended = *finger;
    std::erase_if(fingers_, [&](const Finger& f) { return f.id == id; });
    if (ended.role == Role::Joystick) {
        stick_ = {0, 0};
        // Both axes were overridden by MoveStick and would stay at their last value without these
        // events.
        out.push_back(InputEvent::OfText(InputEvent::Type::AxisClear, "Horizontal"));
        out.push_back(InputEvent::OfText(InputEvent::Type::AxisClear, "Vertical"));
    }
    if (ended.role == Role::Button) {
        const bool stillHeld = std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
            return f.role == Role::Button && f.button == ended.button;
        });
        TouchButton& button = buttons_[ended.button];
        if (!stillHeld && button.held) {
            button.held = false;
            out.push_back(InputEvent::OfKey(InputEvent::Type::KeyUp, button.key));
        }
    }
    return true;
}

void TouchControls::MoveStick(Vec2 position, std::vector<InputEvent>& out) {
    // Offset in radii: with radius 120, a touch 60 pixels right of the centre gives 0.5, and one
    // 240 pixels right gives 2, which is cut to 1. Dividing by the length keeps the direction, and
    // a centred touch never reaches that division.
    Vec2 offset = (position - joystickCentre_) / joystickRadius_;
    const float length = Length(offset);
    if (length > 1) offset = offset / length;
    stick_ = offset;
    out.push_back(InputEvent::OfText(InputEvent::Type::AxisOverride, "Horizontal", offset.x));
    // Screen y grows downwards; pushing the stick up walks forward.
    out.push_back(InputEvent::OfText(InputEvent::Type::AxisOverride, "Vertical", -offset.y));
}

void TouchControls::ReleaseAll(std::vector<InputEvent>& out) {
    // End removes the finger it is given, so the loop finishes, and it also sends the matching
    // KeyUp and AxisClear events.
    while (!fingers_.empty())
        End(fingers_.front().id, out);
}

}  // namespace survival
