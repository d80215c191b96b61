#pragma once

#include "apps/survival/options.h"

namespace survival {

/// `survival client` (isClient) or `survival host`: the window on the loaded content.
int RunWindow(const Options& options, bool isClient);

}  // namespace survival
