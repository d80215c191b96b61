/*
 * Moves the camera against its forward direction by speed times frame time, until a local player
 * exists.
 */
#include "game/ui/camera_ride.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/player/player.h"

namespace survival {

void CameraRide::Update() {
    if (Player::localPlayer(world())) {
        // Removes only this component; the camera's object stays.
        world().Destroy(*this);
        return;
    }
    Transform& t = transform();
    t.SetPosition(t.position() - t.forward() * (speed * time().deltaTime()));
}

}  // namespace survival
