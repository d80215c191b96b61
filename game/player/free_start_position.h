#pragma once
// Where a player enters the world or respawns: a start position nobody stands on, so that two
// capsules never begin inside each other.

namespace survival {

class GameObject;
class Transform;
class World;

/// A start position of `world` with no other character within two capsule diameters of it,
/// or when there is none, the least crowded one; nullptr when the world has none. `arriving`
/// (may be null) is the player being placed, which does not count.
Transform* FreeStartPosition(World& world, const GameObject* arriving);

/// Moves `arriving` to a free start position when it stands inside another character (a
/// character saved where someone else now stands); true when it was moved.
bool StepOutOfOthers(World& world, GameObject& arriving);

}  // namespace survival
