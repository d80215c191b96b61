#pragma once

#include "engine/core/component_registry.h"

namespace survival {

/// Registers the stations (Storage, Furnace, Structure) and the player parts that use them.
void RegisterStationComponents(ComponentRegistry& registry);

}  // namespace survival
