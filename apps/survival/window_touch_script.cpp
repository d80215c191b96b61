/*
 * Plays scripted finger gestures through the touch backend, starting steps at least one second
 * apart. ScriptTouches splits the text into steps and installs a frame hook; Run injects the start
 * of a gesture, and the hook later lifts the finger of a tap or a held joystick. The exit hook
 * reports where the player ended and the greatest height seen, which the frame hook gathers as it
 * goes.
 */
#include "apps/survival/window_touch_script.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/touch_controls.h"
#include "game/player/player.h"

namespace survival {

namespace {

// Script fingers stay clear of the ids a device gives.
constexpr int kFinger = 1000;

struct TouchScript {
    std::vector<std::string> steps;
    std::size_t next = 0;
    // Earliest game time for the next step; set once the player and the touch backend are both
    // present.
    double nextAt = -1;
    /// Game time at which the held joystick lets go, or -1.
    double stickUntil = -1;
    /// A tapped finger lifts the frame after it went down.
    bool lift = false;
    // Starts far below any ordinary height, so the first sample replaces it.
    float highest = -1e30f;
    bool started = false;
};

std::string Describe(const Vec3& v) {
    return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}

std::vector<std::string> Split(const std::string& script) {
    std::vector<std::string> steps;
    std::stringstream in(script);
    std::string step;
    while (std::getline(in, step, ';')) {
        // Trims spaces and drops blank pieces. " tap Jump " has its first other character at 1 and
        // its last at 8, which gives the 8 characters "tap Jump".
        const auto first = step.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        steps.push_back(step.substr(first, step.find_last_not_of(' ') - first + 1));
    }
    return steps;
}

using T = InputEvent::Type;

/// Starts one step; false when it cannot be read.
bool Run(TouchControls& touch, TouchScript& script, const std::string& step, double now) {
    std::istringstream in(step);
    std::string verb;
    in >> verb;
    if (verb == "joystick") {
        float x = 0, y = 0, seconds = 0;
        // All three numbers must be readable and the time positive; otherwise nothing is injected
        // and the finger is not left down.
        if (!(in >> x >> y >> seconds) || seconds <= 0) return false;
        const Vec2 centre = touch.joystickCentre();
        // The script's y is negated for screen coordinates. With the centre at (100, 500) and a
        // radius of 60, "joystick 0 1 2" drags to (100, 440) and holds for two seconds.
        const Vec2 to = centre + Vec2{x, -y} * touch.joystickRadius();
        touch.Inject(InputEvent::OfPointer(T::TouchBegin, centre, {}, kFinger));
        touch.Inject(InputEvent::OfPointer(T::TouchMove, to, {}, kFinger));
        script.stickUntil = now + seconds;
        return true;
    }
    if (verb == "tap") {
        std::string name;
        in >> name;
        const TouchButton* button = touch.FindButton(name);
        if (!button) return false;
        // Uses a finger id of its own, as `look` does, so the gestures cannot be mistaken for one
        // another.
        touch.Inject(InputEvent::OfPointer(T::TouchBegin, button->centre, {}, kFinger + 1));
        script.lift = true;
        return true;
    }
    if (verb == "look") {
        float dx = 0, dy = 0;
        if (!(in >> dx >> dy)) return false;
        // The drag starts at three quarters of the width and two fifths of the height, so on a
        // 1000 by 500 screen at (750, 200). It begins, moves and ends within one frame, leaving
        // nothing for the hook to lift.
        const Vec2 from{touch.screenSize().x * 0.75f, touch.screenSize().y * 0.4f};
        touch.Inject(InputEvent::OfPointer(T::TouchBegin, from, {}, kFinger + 2));
        touch.Inject(InputEvent::OfPointer(T::TouchMove, from + Vec2{dx, dy}, {}, kFinger + 2));
        touch.Inject(InputEvent::OfPointer(T::TouchEnd, from + Vec2{dx, dy}, {}, kFinger + 2));
        return true;
    }
    return false;
}

}  // namespace

void ScriptTouches(ClientOptions& window, const std::string& text) {
    auto script = std::make_shared<TouchScript>();
    script->steps = Split(text);
    const auto previous = window.onFrame;
    window.onFrame = [script, previous](World& world) {
        if (previous) previous(world);
        Player* player = Player::localPlayer(world);
        // Null when the input backend is not TouchControls, and then the script does nothing on
        // that frame.
        auto* touch = dynamic_cast<TouchControls*>(Input::Of(world).backend());
        if (!player || !touch) return;
        const Vec3 position = player->transform().position();
        const double now = world.time().time();
        if (!script->started) {
            script->started = true;
            script->nextAt = now + 1;
            log::Info("touch: local player starts at " + Describe(position));
        }
        script->highest = std::max(script->highest, position.y);
        // Comes before any new step, so a finger put down by a tap is lifted on the next frame,
        // well ahead of another tap.
        if (script->lift) {
            touch->Inject(InputEvent::OfPointer(T::TouchEnd, {0, 0}, {}, kFinger + 1));
            script->lift = false;
        }
        if (script->stickUntil >= 0 && now >= script->stickUntil) {
            touch->Inject(InputEvent::OfPointer(T::TouchEnd, {0, 0}, {}, kFinger));
            script->stickUntil = -1;
        }
        // A held joystick blocks the script even after the second is up. One held for 3 s from
        // time 10 sets the next step to 11, but that step waits until the stick is released at 13.
        if (script->stickUntil >= 0 || now < script->nextAt || script->next >= script->steps.size())
            return;
        const std::string& step = script->steps[script->next++];
        if (Run(*touch, *script, step, now))
            log::Info("touch: " + step);
        else
            log::Warning("touch: cannot run " + step);
        // Set after a failed step as well, so unreadable steps also take up their second.
        script->nextAt = now + 1;
    };
    const auto exit = window.onExit;
    window.onExit = [script, exit](World& world) {
        if (exit) exit(world);
        Player* player = Player::localPlayer(world);
        if (!player) return;
        log::Info("touch: local player ends at " + Describe(player->transform().position()) +
                  "; highest y " + std::to_string(script->highest));
    };
}

}  // namespace survival
