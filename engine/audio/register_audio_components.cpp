/*
 * Binds the AudioSource class to the name by which content refers to it.
 */
#include "engine/audio/register_audio_components.h"

#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"

namespace survival {

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource");
}

}  // namespace survival
