#include "game/items/projectile.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/survival/combat.h"
#include "game/survival/energies.h"
#include "game/survival/entity.h"

namespace survival {

namespace {
constexpr float kMinDirection = 1e-6f;
}

void Projectile::Start() {
    // The owner's colliders are left out where the trigger reports them (BelongsToOwner).
    // The server's destroy reaches the clients' copies.
    if (isServer()) Invoke("End", destroyAfter, [this] { End(); });
}

bool Projectile::BelongsToOwner(const GameObject& object) const {
    const GameObject* shooter = owner.get().Get();
    if (!shooter) return false;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == shooter) return true;
    return false;
}

void Projectile::FixedUpdate() {
    if (ended_) return;
    const Vec3 flight = direction.get();
    const float length = glm::length(flight);
    if (!(length > kMinDirection)) return;
    const Vec3 position = transform().position();
    // Towards position + direction, never past it: the same target is one step further on
    // every step, so the shot keeps flying at `speed`.
    const float step = std::min(speed * time().deltaTime(), length);
    const Vec3 heading = flight / length;
    // A step may be longer than a wall is thick: what the step passes through is touched too.
    hits_.clear();
    PhysicsWorld::Of(world()).RaycastAll(position, heading, hits_, step, LayerMask::Everything(),
                                         QueryTriggerInteraction::Ignore);
    std::sort(hits_.begin(), hits_.end(),
              [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    for (const RaycastHit& hit : hits_) {
        Collider* collider = hit.collider.Get();
        if (!collider || BelongsToOwner(collider->gameObject())) continue;
        transform().SetPosition(hit.point);
        OnTriggerEnter(*collider);
        return;
    }
    transform().SetPosition(position + heading * step);
    transform().SetForward(flight);
}

void Projectile::OnTriggerEnter(Collider& other) {
    // Another trigger (a zone, a pickup) is no obstacle.
    if (ended_ || other.isTrigger || BelongsToOwner(other.gameObject())) return;
    if (isServer()) DealDamage(other);
    End();
}

void Projectile::DealDamage(Collider& other) {
    Entity* victim = other.gameObject().GetComponentInParent<Entity>();
    if (!victim || !victim->health() || victim->health()->current() <= 0) return;
    GameObject* shooter = owner.get().Get();
    Combat* combat = shooter ? shooter->GetComponent<Combat>() : nullptr;
    if (!combat) return;  // the shooter left the world: nobody to deal the damage
    combat->DealDamageAt(*victim, combat->damage() + damage, transform().position(),
                         -direction.get(), &other);
}

void Projectile::End() {
    ended_ = true;
    if (NetworkServer* server = identity() ? identity()->server() : nullptr) {
        server->Destroy(gameObject());
        return;
    }
    // A client's copy waits for the server's destroy; until then it is out of sight.
    gameObject().SetActive(false);
}

}  // namespace survival
