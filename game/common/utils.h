#pragma once
// Small stateless helpers many parts of the game share: casts that cannot hit the caster,
// distance and reachability between colliders, random reachable points on the navigation
// mesh, and the first-person pitch clamp.

#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/layers.h"
#include "engine/input/key_code.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/raycast_hit.h"

namespace survival {

class Collider;
class GameObject;
class Input;
class World;

class Utils {
  public:
    Utils() = delete;

    /// `min` below min, `max` above max, else `value`.
    static double Clamp(double value, double min, double max);

    // --- input that works alike for mouse, keyboard and touch ---
    /// Any of `keys` released this frame.
    static bool AnyKeyUp(const Input& input, std::span<const KeyCode> keys);
    /// Any of `keys` pressed this frame.
    static bool AnyKeyDown(const Input& input, std::span<const KeyCode> keys);
    /// Any of `keys` held.
    static bool AnyKeyPressed(const Input& input, std::span<const KeyCode> keys);
    /// 0 <= x <= width and 0 <= y <= height, borders included.
    static bool IsPointInScreen(Vec2 point, Vec2 screenSize);
    /// The raw "Mouse ScrollWheel" axis as -1, 0 or 1.
    static float GetAxisRawScrollUniversal(const Input& input);
    /// With exactly two touches, how much further apart they are than last frame (positive
    /// when the fingers spread); 0 with any other number of touches.
    static float GetPinch(const Input& input);
    /// The scroll wheel where there is a mouse, else the pinch where there is touch, else 0.
    static float GetZoomUniversal(const Input& input);
    /// Whether the pointer, or any current touch, is over an element of the world's screen
    /// interface; false in a world without one.
    static bool IsCursorOverUserInterface(World& world);

    /// 0 when the two colliders' bounds intersect, else the distance between the point of `a`
    /// nearest `b`'s object and the point of `b` nearest `a`'s object.
    static float ClosestDistance(const Collider& a, const Collider& b);

    /// A ray that cannot hit `ignored` or anything below it in its hierarchy: they are moved
    /// to the "Ignore Raycast" layer for the cast and every one is put back on its own layer
    /// afterwards, hit or miss.
    static std::optional<RaycastHit> RaycastWithout(const Vec3& origin, const Vec3& direction,
                                                    float maxDistance, GameObject& ignored,
                                                    LayerMask mask);
    /// The same for a sphere of `radius` swept along the ray.
    static std::optional<RaycastHit> SphereCastWithout(const Vec3& origin, float radius,
                                                       const Vec3& direction, float maxDistance,
                                                       GameObject& ignored, LayerMask mask);

    /// The last capitalised word of a name written in capitalised words ("EquipmentWeapon"
    /// gives "Weapon"), or "" when there is none.
    static std::string ParseLastNoun(std::string_view text);

    /// A uniformly random point within `radiusMultiplier` of `position` (horizontally), moved
    /// to the nearest navigation-mesh point within twice that; `position` when there is none.
    static Vec3 RandomUnitCircleOnNavMesh(World& world, const Vec3& position,
                                          float radiusMultiplier, std::mt19937& random);
    /// Like RandomUnitCircleOnNavMesh, but only a point that a straight walk over the mesh from
    /// `position` reaches; after `solverAttempts` blocked draws (or none), `position`.
    static Vec3 ReachableRandomUnitCircleOnNavMesh(World& world, const Vec3& position,
                                                   float radiusMultiplier, int solverAttempts,
                                                   std::mt19937& random);

    /// Whether `other` can be reached from `origin` along a clear straight line within
    /// `maxDistance`, tried from origin's middle and top to other's middle, top and bottom.
    static bool IsReachableVertically(const Collider& origin, const Collider& other,
                                      float maxDistance);

    /// Clamps the pitch (rotation about x) of a camera rotation to [min, max] degrees. The
    /// result has w = 1 and is not normalised.
    static Quat ClampRotationAroundXAxis(Quat rotation, float min, float max);
};

}  // namespace survival
