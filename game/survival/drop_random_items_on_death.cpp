/*
 * Rolls the loot table on the server at death and spawns the winners, using one generator, seeded
 * in Awake, for both the rolls and the landing points.
 */
#include "game/survival/drop_random_items_on_death.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "game/common/utils.h"

namespace survival {

void DropRandomItemsOnDeath::Awake() {
    random_.seed(seed != 0 ? seed : std::random_device{}());
}

void DropRandomItemsOnDeath::OnDeath() {
    if (!RequireServer("DropRandomItemsOnDeath.OnDeath")) return;
    std::uniform_real_distribution<float> draw(0.0f, 1.0f);
    // Each entry gets its own draw: with chances of 0.5 and 0.25 a death can yield neither, either
    // or both, and a chance of 1 always wins.
    for (const ItemDropChance& chance : dropChances)
        if (draw(random_) <= chance.probability) DropItemAtRandomPosition(chance.drop);
}

void DropRandomItemsOnDeath::DropItemAtRandomPosition(const std::string& dropTemplate) {
    if (!RequireServer("DropRandomItemsOnDeath.DropItemAtRandomPosition")) return;
    const Vec3 point = Utils::ReachableRandomUnitCircleOnNavMesh(
        world(), transform().position(), radiusMultiplier, dropSolverAttempts, random_);
    GameObject* drop = world().Registry<SpawnableTemplates>().Instantiate(world(), dropTemplate,
                                                                          point, quat::identity);
    if (!drop) return;
    // A drop that cannot be spawned on the network is destroyed, or it would stay behind in the
    // server's world alone.
    if (NetworkServer* server = identity()->server(); !server || !server->Spawn(*drop))
        world().Destroy(*drop);
}

}  // namespace survival
