#pragma once
// The window's scripted touches, for tests and demos: fingers on the on-screen controls (the
// window must have them, see --touch), so the player walks, looks and presses through them.

#include <string>

#include "apps/survival/client/client_options.h"

namespace survival {

/// Runs `script` ("joystick X Y SECONDS; tap BUTTON; look DX DY") one step a second once the
/// local player is in the world. Logs "touch: local player starts at X Y Z", "touch: STEP" for
/// each step and, at the end, "touch: local player ends at X Y Z; highest y Y".
void ScriptTouches(ClientOptions& window, const std::string& script);

}  // namespace survival
