#pragma once

namespace survival {

class ComponentRegistry;

/// Registers the sound components by name for templates and scenes.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace survival
