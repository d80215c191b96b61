#pragma once

#include "engine/core/component_registry.h"

namespace survival {

/// Registers Storage, Furnace, Structure, Door and PlayerConstruction for templates and scenes.
void RegisterStationComponents(ComponentRegistry& registry);

}  // namespace survival
