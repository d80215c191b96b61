#pragma once
// Penetration of an upright capsule of any size into one collider, without a collider of that
// size in the world. A character controller tests its capsule grown by its skin this way many
// times per move, where rebuilding its own collider's shape each time would be far too slow.

#include <memory>
#include <optional>

#include "engine/math/vector.h"
#include "engine/physics/raycast_hit.h"

namespace survival {

class Collider;
class World;

class CapsulePenetration {
  public:
    CapsulePenetration();
    ~CapsulePenetration();
    CapsulePenetration(const CapsulePenetration&) = delete;
    CapsulePenetration& operator=(const CapsulePenetration&) = delete;

    /// The world's instance, made on first use.
    static CapsulePenetration& Of(World& world);

    /// How far the capsule with cap centres `point1`, `point2` and `radius` must move to stop
    /// overlapping `other` where it stands now; nullopt when they do not overlap. A concave
    /// collider yields one merged vector, not one per triangle.
    std::optional<Penetration> Compute(const Vec3& point1, const Vec3& point2, float radius,
                                       const Collider& other);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace survival
