#pragma once
// A drag by pointer events spread over frames, as a person drags: press, move in a few steps,
// let go, and a few frames more for the command to travel and the replies to come back.

#include "engine/ui/event_system.h"

namespace survival::test {

/// `step(frames)` runs that many frames of every world.
template <class StepFrames>
void DragOverFrames(UiEventSystem& events, Vec2 from, Vec2 to, StepFrames step) {
    events.PointerMove(from);
    events.PointerDown(PointerButton::Left);
    step(1);
    for (float t : {0.25f, 0.5f, 1.0f}) {
        events.PointerMove(from + (to - from) * t);
        step(1);
    }
    events.PointerUp(PointerButton::Left);
    step(4);
}

}  // namespace survival::test
