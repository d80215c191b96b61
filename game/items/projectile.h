#pragma once
// A shot in flight: moves kinematically along `direction` each physics step on every peer,
// and ends at the first collider it touches. Only the server deals the damage, through the
// owner's Combat; a shot whose owner is gone by then hurts nobody.
//
// Wire layout: dirty bit 0 `owner` (the owner's net id, 0 for none), dirty bit 1 `direction`
// (three floats). Full state: owner, then direction.

#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/net/sync_var.h"
#include "engine/physics/raycast_hit.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class Collider;
class GameObject;

class Projectile : public NetworkComponentNonAlloc {
  public:
    /// Flight speed, metres per second.
    float speed = 1;
    /// Seconds until the shot removes itself when it touches nothing.
    float destroyAfter = 10;
    /// The shooting player's object.
    SyncVar<Ref<GameObject>> owner{*this};
    /// Flight direction, not normalised (aim point minus muzzle).
    SyncVar<Vec3> direction{*this, Vec3{0, 0, 0}};
    /// Server only: the weapon's damage when it was fired.
    int32_t damage = 1;

    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("destroyAfter", destroyAfter);
    }

  protected:
    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;

  private:
    /// Whether `object` is the owner or below it.
    bool BelongsToOwner(const GameObject& object) const;
    void DealDamage(Collider& other);
    void End();

    bool ended_ = false;
    std::vector<RaycastHit> hits_;  // kept between steps: no allocation per flight step
};

}  // namespace survival
