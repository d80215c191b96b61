#pragma once

#include "apps/survival/options.h"
#include "engine/app/frame_loop.h"

namespace survival {

/// Runs a dedicated server until `quit` is requested; returns the exit code.
int RunServer(const Options& options, const app::QuitFlag& quit);

}  // namespace survival
