#pragma once
// One caller's casts and overlaps against the colliders around a place, gathered once from the
// broadphase and met in closed form where they are boxes, spheres or capsules. A character's
// move asks a few dozen queries within a few metres; asking the world each time walks the
// broadphase and runs Bullet's iterative solvers for every one of them.
//
//   NearbyColliders nearby(physics);
//   nearby.SetFilter(mask, QueryTriggerInteraction::Ignore, &ownCapsule);
//   nearby.Gather(regionOfTheMove);
//   if (nearby.SphereCast(feet, r, direction, length, hit)) ...
//   nearby.Release();  // before anything else moves
//
// Answers are those of the world's own queries with `ignore` left out. A query that reaches
// outside the gathered region gathers for itself, and one that meets another shape (a mesh, a
// height field) or a case without a closed form asks the world.

#include <optional>
#include <span>
#include <vector>

#include "engine/core/layers.h"
#include "engine/math/vector.h"
#include "engine/physics/bounds.h"
#include "engine/physics/detail/primitives.h"
#include "engine/physics/query_trigger_interaction.h"
#include "engine/physics/raycast_hit.h"

namespace survival {

class Collider;
class PhysicsWorld;

class NearbyColliders {
  public:
    explicit NearbyColliders(PhysicsWorld& physics) : physics_(&physics) {}

    /// What every query sees: layers in `mask`, triggers per policy, never `ignore`.
    void SetFilter(LayerMask mask, QueryTriggerInteraction triggers, const Collider* ignore);
    /// Gathers the colliders whose boxes touch `region`; valid until Release, while nothing in
    /// the world moves but the caller's own collider.
    void Gather(const Bounds& region);
    void Release() { gathered_ = false; }

    /// Nearest hits; `direction` need not be unit length.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit);
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    RaycastHit& hit);
    /// One of several sweeps of the same core along the same direction.
    struct SweepQuery {
        float radius = 0;
        float maxDistance = 0;
        RaycastHit hit;
        bool found = false;
    };
    /// Runs every query at once (they share the search), the nearest hit of each into it; a
    /// sphere when point1 equals point2. At most two queries.
    void Sweeps(const Vec3& point1, const Vec3& point2, const Vec3& direction,
                std::span<SweepQuery> queries);
    /// Colliders overlapping the capsule, each once, into `results`; returns the count stored.
    int OverlapCapsule(const Vec3& point1, const Vec3& point2, float radius,
                       std::span<Collider*> results);
    /// How far the capsule must move to stop overlapping `other`.
    std::optional<Penetration> CapsulePenetration(const Vec3& point1, const Vec3& point2,
                                                  float radius, const Collider& other);

  private:
    /// The candidates for a query whose box is [min, max].
    const std::vector<physics_detail::Candidate>& For(const Vec3& min, const Vec3& max);
    bool Sweep(const Vec3& a, const Vec3& b, float r, const Vec3& direction, float maxDistance,
               RaycastHit& hit);
    /// The nearest of the world's hits in `hits_` that is not the ignored collider.
    bool NearestOfWorld(RaycastHit& hit) const;
    int FindOverlaps(const Vec3& point1, const Vec3& point2, float r, const Vec3& lo,
                     const Vec3& hi, const std::vector<physics_detail::Candidate>& candidates,
                     std::span<Collider*> results);

    PhysicsWorld* physics_;
    LayerMask mask_ = LayerMask::Everything();
    QueryTriggerInteraction triggers_ = QueryTriggerInteraction::UseGlobal;
    const Collider* ignore_ = nullptr;
    bool gathered_ = false;
    Vec3 regionMin_{0, 0, 0}, regionMax_{0, 0, 0};
    std::vector<physics_detail::Candidate> candidates_;
    /// The candidates of a query outside the region.
    std::vector<physics_detail::Candidate> scratch_;
    std::vector<RaycastHit> hits_;
    std::vector<Collider*> overlapBuffer_;
    /// The last overlap test answered from the gathered colliders, until the next gathering.
    struct LastOverlap {
        bool valid = false;
        Vec3 a{0, 0, 0}, b{0, 0, 0};
        float r = 0;
        std::size_t capacity = 0;
        std::vector<Collider*> found;
    };
    LastOverlap lastOverlap_;
};

}  // namespace survival
