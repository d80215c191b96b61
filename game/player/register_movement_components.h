#pragma once

namespace survival {

class ComponentRegistry;

/// Registers the movement, look and camera components of the player under their names.
void RegisterMovementComponents(ComponentRegistry& registry);

}  // namespace survival
