#pragma once
// The client window: shows a world's scene and spawned objects, with a free camera until the
// player's own camera arrives. `survival client` and `survival host` call RunClient.

#include "apps/survival/client/client_options.h"

namespace survival {

/// Opens the window and runs until it is closed (or the screenshot is written). Returns the
/// process exit code: 0 on success, 1 when the content, the scene or the window fails.
int RunClient(const ClientOptions& options);

}  // namespace survival
