/*
 * Lets the registry find the capsule controller component by its name string.
 */
#include "engine/core/component_registry.h"
#include "game/controller/character_controller_velt.h"

namespace survival {

void RegisterControllerComponents(ComponentRegistry& registry) {
    registry.Register<CharacterControllerVelt>("CharacterControllerVelt");
}

}  // namespace survival
