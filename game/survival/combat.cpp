/*
 * Computes damage and defense from base values plus bonuses, and carries a hit from attacker to
 * victim. DealDamageAt runs on the attacker's Combat: it lowers the victim's health, raises the
 * victim's server event, then calls the victim's observers, where RpcOnReceivedDamage shows the
 * effect and raises the client event.
 */
#include "game/survival/combat.h"

#include <algorithm>

#include "engine/core/content.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/physics/collider.h"
#include "game/survival/energies.h"
#include "game/survival/entity.h"

namespace survival {

Health* Entity::health() const {
    return Part(health_);
}
Combat* Entity::combat() const {
    return Part(combat_);
}
Collider* Entity::collider() const {
    return Part(collider_);
}

Combat::Combat() {
    RegisterObserverCall<&Combat::RpcOnReceivedDamage>("RpcOnReceivedDamage");
}

void Combat::Awake() {
    // Gathered once, while damage() and defense() ask each contributor anew on every call, so a
    // changed bonus value counts at once but a component added later does not.
    bonusComponents_ = gameObject().GetComponentsInChildren<ICombatBonus>(true);
}

int32_t Combat::damage() const {
    int32_t value = baseDamage;
    for (const ICombatBonus* b : bonusComponents_)
        value += b->GetDamageBonus();
    return value;
}

int32_t Combat::defense() const {
    int32_t value = baseDefense;
    for (const ICombatBonus* b : bonusComponents_)
        value += b->GetDefenseBonus();
    return value;
}

Entity* Combat::entity() const {
    return GetComponent<Entity>();
}

void Combat::DealDamageAt(Entity& victim, int32_t amount, Vec3 hitPoint, Vec3 hitNormal,
                          Collider* hitCollider) {
    Combat* victimCombat = victim.combat();
    Health* victimHealth = victim.health();
    // A victim already at zero takes no further hits, so its damage events are not raised again
    // after death.
    if (!victimCombat || !victimHealth || victimHealth->current() <= 0) return;
    float multiplier = 1;
    if (hitCollider)
        if (const DamageArea* area = hitCollider->GetComponent<DamageArea>())
            multiplier = area->multiplier;
    const int32_t scaled = math::RoundToInt(static_cast<float>(amount) * multiplier);
    // At least 1 gets through: 20 with multiplier 2 against defense 15 deals 25, while 10 with
    // multiplier 1 deals 1 instead of raising the victim's health.
    const int32_t dealt = std::max(scaled - victimCombat->defense(), 1);
    victimHealth->SetCurrent(victimHealth->current() - dealt);
    victimCombat->onServerReceivedDamage.Invoke(entity(), dealt);
    victimCombat->CallObservers<&Combat::RpcOnReceivedDamage>(dealt, hitPoint, hitNormal);
    const NetworkServer* server = identity() ? identity()->server() : nullptr;
    // Both fighters get the same stamp, in network time when a server is known and in local time
    // otherwise.
    const double now = server ? server->networkTime() : time().time();
    lastCombatTime = now;
    victimCombat->lastCombatTime = now;
}

void Combat::RpcOnReceivedDamage(int32_t amount, Vec3 hitPoint, Vec3 hitNormal) {
    // A missing name, content or template just skips the effect; the event below is raised either
    // way.
    if (!onDamageEffect.empty())
        if (const Content* content = world().content())
            if (const ObjectTemplate* effect = content->templates().Find(onDamageEffect))
                Instantiate(world(), *effect, &content->templates(), hitPoint,
                            math::LookRotation(-hitNormal));
    onClientReceivedDamage.Invoke(amount);
}

}  // namespace survival
