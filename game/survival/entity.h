#pragma once
// Anything in the world that can be hurt or killed: players, monsters, structures,
// harvestable objects. Its health, combat and main collider are found on the same object.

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
};

/// An entity whose death only produces what its death behaviours give (wood, stone).
class Harvestable : public Entity {};

}  // namespace survival
