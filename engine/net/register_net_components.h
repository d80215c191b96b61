#pragma once
// Registers the network layer's own components under their names, for templates:
// "NetworkIdentity", "NetworkStartPosition", "NetworkTransform".

#include "engine/core/component_registry.h"

namespace survival {

void RegisterNetComponents(ComponentRegistry& registry);

}  // namespace survival
