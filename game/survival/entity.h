#pragma once
// Anything in the world that can be hurt or killed: players, monsters, structures,
// harvestable objects. Its health, combat and main collider are found on the same object.

#include "engine/core/ref.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class Health;
class Combat;
class Collider;

class Entity : public NetworkComponentNonAlloc {
  public:
    Health* health() const;
    Combat* combat() const;
    /// The main collider (distances, reachability, the attacker left out of its own casts).
    Collider* collider() const;

  protected:
    /// GetComponent<T>, remembered in `slot` while that component lives: parts are asked for
    /// every frame, and a search of the object costs a cast per component.
    template <class T>
    T* Part(Ref<T>& slot) const {
        if (T* found = slot.Get()) return found;
        T* found = GetComponent<T>();
        slot = found;
        return found;
    }

  private:
    mutable Ref<Health> health_;
    mutable Ref<Combat> combat_;
    mutable Ref<Collider> collider_;
};

/// An entity whose death only produces what its death behaviours give (wood, stone).
class Harvestable : public Entity {};

}  // namespace survival
