/*
 * Ties each animation component type to a name; renaming one breaks templates and scenes that use
 * the old name.
 */
#include "engine/anim/register_anim_components.h"

#include "engine/anim/animation_controller.h"
#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"

namespace survival {

void RegisterAnimComponents(ComponentRegistry& registry) {
    registry.Register<Animator>("Animator");
    registry.Register<AnimationController>("AnimationController");
}

}  // namespace survival
