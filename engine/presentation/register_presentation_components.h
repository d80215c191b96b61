#pragma once

namespace survival {

class ComponentRegistry;

/// Registers Camera, MeshRenderer, ModelRenderer, DirectionalLight, Fog and Sky by name for
/// templates and scenes.
void RegisterPresentationComponents(ComponentRegistry& registry);

}  // namespace survival
