#pragma once
// The shrinking safe zone of a last-survivor round: a sphere whose size (the object's scale)
// decays exponentially on the server, and every online player outside it loses health once
// per second. The sphere collider's own radius stays fixed. All of it runs where a server is
// active; elsewhere the zone only stands there.

#include <cstdint>

#include "engine/math/vector.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class SphereCollider;

class BattleRoyaleSphere : public NetworkComponentNonAlloc {
  public:
    /// Fraction of the current size lost per second.
    float shrinkSpeed = 0.01f;
    /// Health taken from each player outside, per tick.
    int32_t damagePerTick = 100;

    template <class V>
    void Fields(V& v) {
        v("shrinkSpeed", shrinkSpeed);
        v("damagePerTick", damagePerTick);
    }

    /// `radius` times the largest of the three scale components.
    static float CalculateWorldSpaceRadius(float radius, const Vec3& scale);
    /// The zone's radius in the world now (0 without a sphere collider).
    float worldRadius() const;
    /// Server: hurts every online player farther from the centre than the world radius;
    /// nobody without a sphere collider (warned once).
    void DamageTick();

    /// Gives the zone's radius in object space: on this object.
    SphereCollider* collider() const;

  protected:
    void OnStartServer() override;
    void Update() override;

  private:
    /// Spawned by a server, or in a world whose server runs (the zone of the scene).
    bool serverActive() const;
    void StartTicking();

    bool ticking_ = false;
    bool warnedNoCollider_ = false;
};

}  // namespace survival
