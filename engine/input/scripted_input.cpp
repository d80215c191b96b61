/*
 * Queues input events from code and hands them over in call order at the next Poll. The pointer
 * position and the fingers that are down are remembered between calls, because movement deltas and
 * the place where a touch ends are derived from them.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>

namespace survival {

using T = InputEvent::Type;

void ScriptedInput::Press(KeyCode key) {
    queue_.push_back(InputEvent::OfKey(T::KeyDown, key));
}
void ScriptedInput::Release(KeyCode key) {
    queue_.push_back(InputEvent::OfKey(T::KeyUp, key));
}
void ScriptedInput::Tap(KeyCode key) {
    Press(key);
    Release(key);
}
void ScriptedInput::MoveMouseTo(Vec2 position) {
    // The delta must be taken before mouse_ is updated: from (10, 10) to (15, 10) it is (5, 0).
    queue_.push_back(InputEvent::OfPointer(T::MouseMove, position, position - mouse_));
    mouse_ = position;
}
void ScriptedInput::MoveMouseBy(Vec2 delta) {
    MoveMouseTo(mouse_ + delta);
}
void ScriptedInput::Scroll(float notches) {
    queue_.push_back(InputEvent::OfPointer(T::MouseWheel, mouse_, {0, notches}));
}
void ScriptedInput::Type(std::string text) {
    queue_.push_back(InputEvent::OfText(T::Text, std::move(text)));
}
void ScriptedInput::TouchBegin(int fingerId, Vec2 position) {
    // A repeated id replaces its old entry, so each finger is stored once.
    std::erase_if(fingers_, [&](const auto& f) { return f.first == fingerId; });
    fingers_.emplace_back(fingerId, position);
    queue_.push_back(InputEvent::OfPointer(T::TouchBegin, position, {0, 0}, fingerId));
}
void ScriptedInput::TouchMove(int fingerId, Vec2 position) {
    for (auto& finger : fingers_)
        if (finger.first == fingerId) finger.second = position;
    // Queued even for a finger that never began; only the stored position depends on a match.
    queue_.push_back(InputEvent::OfPointer(T::TouchMove, position, {0, 0}, fingerId));
}
void ScriptedInput::TouchEnd(int fingerId) {
    for (auto it = fingers_.begin(); it != fingers_.end(); ++it)
        if (it->first == fingerId) {
            // The touch ends at its last known position; an unknown id queues nothing.
            queue_.push_back(InputEvent::OfPointer(T::TouchEnd, it->second, {0, 0}, fingerId));
            fingers_.erase(it);
            return;
        }
}
void ScriptedInput::HoldAxis(std::string name, float value) {
    queue_.push_back(InputEvent::OfText(T::AxisOverride, std::move(name), value));
}
void ScriptedInput::ClearAxis(std::string name) {
    queue_.push_back(InputEvent::OfText(T::AxisClear, std::move(name)));
}

void ScriptedInput::Poll(std::vector<InputEvent>& events) {
    events.insert(events.end(), queue_.begin(), queue_.end());
    // Without this the same events would be delivered again at the next Poll.
    queue_.clear();
}

}  // namespace survival
