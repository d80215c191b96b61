/*
 * Polls on every update until the network server is active, then makes a single attempt to
 * instantiate the drop at this object's own position and rotation and spawn it.
 */
#include "game/items/placed_item_drop.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"

namespace survival {

void PlacedItemDrop::Update() {
    if (placed_) return;
    NetworkServer* server = world().GetSystem<NetworkServer>();
    if (!server || !server->active()) return;
    // Set before the attempt, so an unknown template logs one error rather than one per update,
    // and a failed spawn is not retried.
    placed_ = true;
    GameObject* object = world().Registry<SpawnableTemplates>().Instantiate(
        world(), drop, transform().position(), transform().rotation());
    if (!object) {
        log::Error("PlacedItemDrop " + gameObject().name() + ": unknown drop template " + drop);
        return;
    }
    if (!server->Spawn(*object)) world().Destroy(*object);
}

}  // namespace survival
