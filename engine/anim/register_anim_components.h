#pragma once

namespace survival {

class ComponentRegistry;

/// Registers the animation components by name for templates and scenes.
void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace survival
