#pragma once
// What happens when an entity's health reaches 0, put together per object from small
// server-side behaviours that content attaches to the health's `onEmpty`.

#include <cstdint>

#include "engine/core/configured_event.h"
#include "engine/math/quaternion.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class Collider;
class Rigidbody;

/// Removes the whole object at death; the network removes it from every client.
class OnDeathDestroy : public NetworkComponentNonAlloc {
  public:
    void OnDeath();
};

/// Hides the body `deathTime` after death and brings the object back at full strength
/// `respawnTime` later.
class OnDeathRespawn : public NetworkComponentNonAlloc {
  public:
    float deathTime = 30;
    float respawnTime = 10;
    ConfiguredEvent onRespawn;
    ConfiguredEvent onDeathTimeElapsed;

    template <class V>
    void Fields(V& v) {
        v("deathTime", deathTime);
        v("respawnTime", respawnTime);
        v("onRespawn", onRespawn);
        v("onDeathTimeElapsed", onDeathTimeElapsed);
    }

    void OnDeath();
    void Disappear();
    void Reappear();

  protected:
    void Awake() override;

  private:
    Collider* collider() const;
};

/// Lets the body fall over under physics while dead.
class UseRigidbodyDuringDeath : public NetworkComponentNonAlloc {
  public:
    UseRigidbodyDuringDeath();

    /// Push along the object's forward when the fall starts (a force for one step).
    float applyForce = 1000;
    bool resetPositionWhenRespawning = true;

    template <class V>
    void Fields(V& v) {
        v("applyForce", applyForce);
        v("resetPositionWhenRespawning", resetPositionWhenRespawning);
    }

    void OnDeath();
    void OnDeathTimeElapsed();
    void OnRespawn();
    void RpcStartFall();
    void RpcStopFall();

    const Vec3& startPosition() const { return startPosition_; }

  protected:
    void Awake() override;

  private:
    void StartFall();
    void StopFall();
    Rigidbody* body() const;

    Vec3 startPosition_{0, 0, 0};
    Quat startRotation_ = quat::identity;
};

/// Registers the survival components and their event operations.
class ComponentRegistry;
void RegisterSurvivalComponents(ComponentRegistry& registry);

}  // namespace survival
