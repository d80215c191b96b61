#pragma once

namespace survival {

class ComponentRegistry;

/// Registers the interface components by name for templates and scenes.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace survival
