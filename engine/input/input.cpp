/*
 * Turns a backend's events into per-frame input state for one world and answers queries from it.
 * BeginFrame drops what lasted one frame, polls the backend, passes each event to Apply and then
 * moves the smoothed key axes, so it has to run before that frame's queries. Held keys, overrides
 * and the pointer position carry over from frame to frame. Axis and button queries look their name
 * up in the bindings and then read the key sets, mouse deltas or smoothed values. The cursor and
 * text focus setters work the other way, pushing changes out to the backend.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace survival {

Input::Input() : bindings_(InputBindings::Defaults()) {}

Input& Input::Of(World& world) {
    return world.Registry<Input>();
}

// A newly attached backend is given the cursor state already stored here, since the setters
// forward changes only.
void Input::SetBackend(std::shared_ptr<InputBackend> backend) {
    backend_ = std::move(backend);
    if (backend_) backend_->ApplyCursor(cursorLock_, cursorVisible_);
}

void Input::BeginFrame(float dt) {
    // Presses and releases last one frame, while held_ is kept and changes only through key
    // events.
    pressed_.clear();
    released_.clear();
    mouseDelta_ = {0, 0};
    scrollDelta_ = {0, 0};
    inputString_.clear();
    // Ended touches are seen for one frame; the others stand still until they move.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& touch : touches_) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = {0, 0};
    }

    pending_.clear();
    if (backend_) backend_->Poll(pending_);
    for (const auto& event : pending_)
        Apply(event);

    // Runs after the events, so a key pressed this frame already moves its axis.
    for (const auto& axis : bindings_.axes()) {
        if (axis.source != AxisSource::Keys) continue;
        float& value = smoothed_[axis.name];
        const float target = KeyAxisTarget(axis);
        if (target == 0) {
            const float step = axis.gravity * dt;
            // Falls towards zero without crossing it. With gravity 3 and dt 0.1 the step is 0.3,
            // so 0.5 goes to 0.2 and then to exactly 0 instead of swinging around it.
            value = std::abs(value) <= step ? 0 : value - std::copysign(step, value);
        } else {
            // Snap drops the old direction at once on reversal. From 0.6 with target -1,
            // sensitivity 3 and dt 0.1, the result is -0.3; without snap it would be 0.3.
            if (axis.snap && value * target < 0) value = 0;
            value = std::clamp(value + target * axis.sensitivity * dt, -1.0f, 1.0f);
        }
    }
}

// When called outside BeginFrame, presses, releases, deltas and text last only until the next
// BeginFrame clears them.
void Input::Apply(const InputEvent& event) {
    using T = InputEvent::Type;
    switch (event.type) {
        case T::KeyDown:
            if (event.key == KeyCode::None) break;
            // A repeated KeyDown for a held key is not a new press. A key that goes down and up
            // within one frame ends up in both pressed_ and released_ but not in held_, so GetKey
            // misses it while GetKeyDown sees it.
            if (held_.insert(event.key).second) pressed_.insert(event.key);
            break;
        case T::KeyUp:
            if (held_.erase(event.key)) released_.insert(event.key);
            break;
        case T::MouseMove:
            mousePosition_ = event.position;
            mouseDelta_ += event.delta;
            break;
        case T::MouseWheel:
            scrollDelta_ += event.delta;
            break;
        case T::Text:
            inputString_ += event.text;
            break;
        case T::TouchBegin: {
            // Keeps at most one touch per finger, even if a finger begins again before its ended
            // touch was dropped.
            std::erase_if(touches_, [&](const Touch& t) { return t.fingerId == event.fingerId; });
            touches_.push_back({event.fingerId, event.position, {0, 0}, TouchPhase::Began});
            break;
        }
        case T::TouchMove:
        case T::TouchEnd:
            for (auto& touch : touches_) {
                if (touch.fingerId != event.fingerId) continue;
                // Adds up over several events in one frame, so it must be computed before position
                // is overwritten. A touch that began this frame stays Began when it moves, but an
                // end replaces any phase.
                touch.deltaPosition += event.position - touch.position;
                touch.position = event.position;
                if (event.type == T::TouchEnd)
                    touch.phase = TouchPhase::Ended;
                else if (touch.phase != TouchPhase::Began)
                    touch.phase = TouchPhase::Moved;
            }
            break;
        case T::AxisOverride:
            overrides_[event.text] = std::clamp(event.value, -1.0f, 1.0f);
            break;
        case T::AxisClear:
            overrides_.erase(event.text);
            break;
    }
}

const AxisBinding* Input::Axis(std::string_view name) const {
    const AxisBinding* axis = bindings_.FindAxis(name);
    // Each unknown name is logged once, as queries may come every frame. Button shares this set,
    // so a name missing as both axis and button is reported only for the first lookup.
    if (!axis && warned_.insert(std::string(name)).second)
        log::Warning("no input axis named " + std::string(name));
    return axis;
}

const ButtonBinding* Input::Button(std::string_view name) const {
    const ButtonBinding* button = bindings_.FindButton(name);
    if (!button && warned_.insert(std::string(name)).second)
        log::Warning("no input button named " + std::string(name));
    return button;
}

float Input::KeyAxisTarget(const AxisBinding& axis) const {
    float target = 0;
    // The alternative key adds nothing on top of the main one, and opposite keys held together
    // cancel to 0.
    if (GetKey(axis.positive) || GetKey(axis.altPositive)) target += 1;
    if (GetKey(axis.negative) || GetKey(axis.altNegative)) target -= 1;
    return axis.invert ? -target : target;
}

float Input::GetAxisRaw(std::string_view name) const {
    // An override wins before the bindings are consulted, so it also works for a name that has no
    // axis and ignores invert and sensitivity.
    if (auto it = overrides_.find(std::string(name)); it != overrides_.end()) return it->second;
    const AxisBinding* axis = Axis(name);
    if (!axis) return 0;
    const float sign = axis->invert ? -1.0f : 1.0f;
    switch (axis->source) {
        case AxisSource::Keys:
            return KeyAxisTarget(*axis);
        case AxisSource::MouseX:
            return sign * mouseDelta_.x * axis->sensitivity;
        // Screen y grows downwards; moving the mouse up looks up.
        case AxisSource::MouseY:
            return -sign * mouseDelta_.y * axis->sensitivity;
        case AxisSource::MouseScroll:
            return sign * scrollDelta_.y * axis->sensitivity;
    }
    return 0;
}

float Input::GetAxis(std::string_view name) const {
    if (auto it = overrides_.find(std::string(name)); it != overrides_.end()) return it->second;
    const AxisBinding* axis = Axis(name);
    if (!axis) return 0;
    if (axis->source != AxisSource::Keys) return GetAxisRaw(name);
    // Key axes have no entry until a BeginFrame has run with them bound, and read as 0 until then.
    auto it = smoothed_.find(axis->name);
    return it == smoothed_.end() ? 0 : it->second;
}

bool Input::GetButton(std::string_view name) const {
    const ButtonBinding* button = Button(name);
    return button && std::any_of(button->keys.begin(), button->keys.end(),
                                 [&](KeyCode k) { return GetKey(k); });
}
bool Input::GetButtonDown(std::string_view name) const {
    const ButtonBinding* button = Button(name);
    return button && std::any_of(button->keys.begin(), button->keys.end(),
                                 [&](KeyCode k) { return GetKeyDown(k); });
}
bool Input::GetButtonUp(std::string_view name) const {
    const ButtonBinding* button = Button(name);
    return button && std::any_of(button->keys.begin(), button->keys.end(),
                                 [&](KeyCode k) { return GetKeyUp(k); });
}

bool Input::GetKey(KeyCode key) const {
    return key != KeyCode::None && held_.count(key);
}
bool Input::GetKeyDown(KeyCode key) const {
    return pressed_.count(key);
}
bool Input::GetKeyUp(KeyCode key) const {
    return released_.count(key);
}

void Input::SetCursorLockState(CursorLockMode lock) {
    if (lock == cursorLock_) return;
    cursorLock_ = lock;
    if (backend_) backend_->ApplyCursor(cursorLock_, cursorVisible_);
}

void Input::SetCursorVisible(bool visible) {
    if (visible == cursorVisible_) return;
    cursorVisible_ = visible;
    if (backend_) backend_->ApplyCursor(cursorLock_, cursorVisible_);
}

void Input::SetTextFieldFocused(bool focused) {
    if (focused == textFieldFocused_) return;
    textFieldFocused_ = focused;
    if (backend_) backend_->SetTextInput(focused);
}

}  // namespace survival
