#pragma once
// How one entity hurts another: damage and defense (a base plus the bonuses of equipment and
// the selected weapon), damage applied on the server with the hit zone's multiplier and a
// minimum of 1, the hit shown on every client, and the time of the last fight of both sides.
//
// Wire layout: dirty bit 0 is `lastCombatTime` as a double (full state: the value alone).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"
#include "game/survival/bonus_interfaces.h"

namespace survival {

class Entity;
class Collider;

class Combat : public NetworkComponentNonAlloc {
  public:
    Combat();

    int32_t baseDamage = 0;
    int32_t baseDefense = 0;
    /// Template of the local hit effect shown at a hit point; empty for none.
    std::string onDamageEffect;
    /// Network time when this entity last dealt or took damage through DealDamageAt.
    SyncVar<double> lastCombatTime{*this, 0.0};

    /// Server: (attacker, damage dealt), after the victim's health went down.
    Event<Entity*, int32_t> onServerReceivedDamage;
    /// Client: the damage of a hit, when its observer call arrives.
    Event<int32_t> onClientReceivedDamage;

    template <class V>
    void Fields(V& v) {
        v("baseDamage", baseDamage);
        v("baseDefense", baseDefense);
        v("onDamageEffect", onDamageEffect);
    }

    int32_t damage() const;
    int32_t defense() const;
    /// The entity this component fights for.
    Entity* entity() const;

    /// Server: hurts `victim` with `amount`, scaled by the hit collider's damage area.
    void DealDamageAt(Entity& victim, int32_t amount, Vec3 hitPoint, Vec3 hitNormal,
                      Collider* hitCollider);
    /// Observer call: shows a hit on every client.
    void RpcOnReceivedDamage(int32_t amount, Vec3 hitPoint, Vec3 hitNormal);

  protected:
    void Awake() override;

  private:
    std::vector<ICombatBonus*> bonusComponents_;
};

/// On a collider's object: scales the damage of hits on that collider (a head, a weak spot).
class DamageArea : public Component {
  public:
    float multiplier = 1;
    template <class V>
    void Fields(V& v) {
        v("multiplier", multiplier);
    }
};

}  // namespace survival
