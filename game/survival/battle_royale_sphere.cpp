/*
 * Shrinks a sphere and takes health from the online players outside it, both only while a server
 * is active. Update scales the transform every frame, and DamageTick, on a one-second timer,
 * compares distances with the radius that follows from that scale. The timer starts in
 * OnStartServer or in the first Update that finds a server, whichever comes first.
 */
#include "game/survival/battle_royale_sphere.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/net/network_server.h"
#include "engine/physics/sphere_collider.h"
#include "game/player/player.h"
#include "game/survival/energies.h"

namespace survival {

float BattleRoyaleSphere::CalculateWorldSpaceRadius(float radius, const Vec3& scale) {
    // A radius of 0.5 with scale (10, 4, 10) gives 5.
    return radius * std::max({scale.x, scale.y, scale.z});
}

SphereCollider* BattleRoyaleSphere::collider() const {
    return GetComponent<SphereCollider>();
}

float BattleRoyaleSphere::worldRadius() const {
    const SphereCollider* sphere = collider();
    return sphere ? CalculateWorldSpaceRadius(sphere->radius, transform().lossyScale()) : 0.0f;
}

bool BattleRoyaleSphere::serverActive() const {
    if (isServer()) return true;
    const NetworkServer* server = world().GetSystem<NetworkServer>();
    return server && server->active();
}

void BattleRoyaleSphere::StartTicking() {
    // Update calls this every frame; without the flag each call would add another timer and
    // multiply the damage.
    if (ticking_) return;
    ticking_ = true;
    InvokeRepeating("DamageTick", 1, 1, [this] { DamageTick(); });
}

void BattleRoyaleSphere::OnStartServer() {
    StartTicking();
}

void BattleRoyaleSphere::Update() {
    if (!serverActive()) return;
    // A zone placed in the scene is not spawned; it starts once its world's server runs.
    StartTicking();
    // Each step takes a share of the current size: at 0.01 and a frame of 0.02 s the scale is
    // multiplied by 0.9998, which halves it in about 69 seconds.
    transform().SetLocalScale(transform().localScale() * (1 - shrinkSpeed * time().deltaTime()));
}

void BattleRoyaleSphere::DamageTick() {
    if (!serverActive()) {
        log::Warning("BattleRoyaleSphere.DamageTick called while no server is active");
        return;
    }
    if (!collider()) {
        // Without a collider the radius reads 0 and everyone would be outside.
        if (!warnedNoCollider_)
            log::Warning("BattleRoyaleSphere " + gameObject().name() +
                         " has no SphereCollider: it deals no damage");
        warnedNoCollider_ = true;
        return;
    }
    const float radius = worldRadius();
    const Vec3 centre = transform().position();
    // A copy: a death reaction may change the registry while we go through it.
    std::vector<Ref<Player>> players;
    for (const auto& entry : world().Registry<OnlinePlayers>().players)
        players.push_back(entry.second);
    for (const Ref<Player>& ref : players) {
        Entity* player = ref.Get();
        // An earlier hit in this loop may have led to this player's removal, which leaves the
        // copied reference empty.
        if (!player) continue;
        // A player exactly on the edge counts as inside.
        if (glm::distance(player->transform().position(), centre) <= radius) continue;
        if (Health* health = player->health())
            health->SetCurrent(health->current() - damagePerTick);
    }
}

}  // namespace survival
