#pragma once

#include "engine/core/component_registry.h"

namespace survival {

/// Registers Storage, Furnace and Structure for templates and scenes.
void RegisterStationComponents(ComponentRegistry& registry);

}  // namespace survival
