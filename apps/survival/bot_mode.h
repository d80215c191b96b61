#pragma once

#include "apps/survival/options.h"
#include "engine/app/frame_loop.h"

namespace survival {

/// Runs the bot's login and character flow (log in, then delete, create and select as the
/// options ask); prints every state change, character list and error text. Returns 0 when the
/// flow completed.
int RunBot(const Options& options, const app::QuitFlag& quit);

}  // namespace survival
