/*
 * Ties seven player components to the names a ComponentRegistry knows them by. It is a plain list
 * without state or conditions, each name spelled like its class; another component of this group
 * needs its include and one Register line here.
 */
#include "game/player/register_movement_components.h"

#include "engine/core/component_registry.h"
#include "game/player/cursor_locking.h"
#include "game/player/first_person_clipping.h"
#include "game/player/ik_handling.h"
#include "game/player/player_look.h"
#include "game/player/player_movement.h"
#include "game/player/shoulders_look_at.h"
#include "game/player/zoom.h"

namespace survival {

void RegisterMovementComponents(ComponentRegistry& registry) {
    registry.Register<PlayerMovement>("PlayerMovement");
    registry.Register<PlayerLook>("PlayerLook");
    registry.Register<Zoom>("Zoom");
    registry.Register<CursorLocking>("CursorLocking");
    registry.Register<IKHandling>("IKHandling");
    registry.Register<FirstPersonClipping>("FirstPersonClipping");
    registry.Register<ShouldersLookAt>("ShouldersLookAt");
}

}  // namespace survival
