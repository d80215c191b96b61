#pragma once

namespace survival {

class ComponentRegistry;

/// Registers Camera, MeshRenderer, DirectionalLight and Fog by name for templates and scenes.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace survival
