#pragma once

#include "engine/core/component_registry.h"

namespace survival {

/// Registers the stations (Storage, Furnace, Structure, Door) and the player parts that use
/// them (construction included).
void RegisterStationComponents(ComponentRegistry& registry);

}  // namespace survival
