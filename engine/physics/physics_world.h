#pragma once
// The physics of one world: a Bullet collision world holding every enabled collider, the
// queries, rigid-body integration and trigger events. It runs as a WorldSystem: each fixed step
// syncs colliders to their transforms, integrates dynamic bodies and then derives trigger enter,
// stay and exit by comparing this step's overlaps with the last step's.
//
// Queries work at any time: a query made right after moving a transform sees the new place.
// Every query takes a layer mask (tested against the collider's object layer) and a trigger
// policy; disabled colliders are never found.

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/world_system.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/query_trigger_interaction.h"
#include "engine/physics/raycast_hit.h"

namespace survival {

class World;
class Collider;
class Rigidbody;
namespace physics_detail {
struct Candidate;
}

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

class PhysicsWorld final : public WorldSystem {
  public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world's physics, added as a system on first use.
    static PhysicsWorld& Of(World& world);
    /// The world's physics, or nullptr when it has none yet.
    static PhysicsWorld* Find(const World& world);

    World& world() const { return *world_; }

    /// Whether queries with QueryTriggerInteraction::UseGlobal find triggers.
    bool queriesHitTriggers = true;
    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& gravity);

    // --- casts: first hit, nearest first ---
    std::optional<RaycastHit> Raycast(
        const Vec3& origin, const Vec3& direction, float maxDistance = kInfiniteDistance,
        LayerMask mask = LayerMask::Everything(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The first hit on the segment from `start` to `end`.
    std::optional<RaycastHit> Linecast(
        const Vec3& start, const Vec3& end, LayerMask mask = LayerMask::Everything(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// A sphere of `radius` centred at `origin`, swept along `direction`. Colliders the sphere
    /// already touches at the start are found only when the sweep moves into them.
    std::optional<RaycastHit> SphereCast(
        const Vec3& origin, float radius, const Vec3& direction,
        float maxDistance = kInfiniteDistance, LayerMask mask = LayerMask::Everything(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// A capsule whose cap spheres are centred at `point1` and `point2`, swept along
    /// `direction`; starting contact as for SphereCast.
    std::optional<RaycastHit> CapsuleCast(
        const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
        float maxDistance = kInfiniteDistance, LayerMask mask = LayerMask::Everything(),
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // --- casts: all hits into `hits` (cleared first), one per collider, nearest first ---
    /// Returns the number of hits.
    int RaycastAll(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& hits,
                   float maxDistance = kInfiniteDistance, LayerMask mask = LayerMask::Everything(),
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    int LinecastAll(const Vec3& start, const Vec3& end, std::vector<RaycastHit>& hits,
                    LayerMask mask = LayerMask::Everything(),
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    int SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                      std::vector<RaycastHit>& hits, float maxDistance = kInfiniteDistance,
                      LayerMask mask = LayerMask::Everything(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    int CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                       std::vector<RaycastHit>& hits, float maxDistance = kInfiniteDistance,
                       LayerMask mask = LayerMask::Everything(),
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // --- overlaps into the caller's buffer; each collider once; returns the count stored ---
    int OverlapBox(const Vec3& center, const Vec3& halfExtents, std::span<Collider*> results,
                   const Quat& rotation = quat::identity, LayerMask mask = LayerMask::Everything(),
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    int OverlapSphere(const Vec3& center, float radius, std::span<Collider*> results,
                      LayerMask mask = LayerMask::Everything(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    int OverlapCapsule(const Vec3& point1, const Vec3& point2, float radius,
                       std::span<Collider*> results, LayerMask mask = LayerMask::Everything(),
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Which colliders a box query looks at.
    enum class BodiesOf { All, RigidbodiesOnly };
    /// Every collider whose broadphase box touches the box [min, max], each once: a few more
    /// than OverlapBox finds there, with no shape test, for a caller that measures the shapes
    /// it finds itself. RigidbodiesOnly leaves out the colliders without a rigidbody (the static
    /// world) unread.
    int OverlapBounds(const Vec3& min, const Vec3& max, std::span<Collider*> results,
                      LayerMask mask = LayerMask::Everything(),
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                      BodiesOf bodies = BodiesOf::All);

    /// How far collider `a`, placed at (positionA, rotationA), must move to stop overlapping
    /// `b` placed at (positionB, rotationB); nullopt when they do not overlap. A concave
    /// collider yields one vector, not one per triangle.
    std::optional<Penetration> ComputePenetration(const Collider& a, const Vec3& positionA,
                                                  const Quat& rotationA, const Collider& b,
                                                  const Vec3& positionB, const Quat& rotationB);

    /// Moves the object of `collider` to `position` (a character's move); like any transform
    /// change, only what moved is brought in step at the next query.
    void SetColliderPosition(Collider& collider, const Vec3& position);
    /// Brings every collision object to its transform now (queries do this by themselves).
    void SyncTransforms();
    /// One physics step: sync, integrate dynamic bodies, then trigger callbacks.
    void FixedStep(float dt) override;

    // --- used by the components ---
    void Add(Collider& collider);
    void Remove(Collider& collider);
    /// Rebuilds the collision objects of the colliders that move with `body`.
    void Refresh(Rigidbody& body);

    /// Every enabled collider in `mask` (triggers per policy) but `ignore` whose broadphase box
    /// touches [min, max], with its shape; the closed-form queries (NearbyColliders) use it.
    void GatherCandidates(const Vec3& min, const Vec3& max, LayerMask mask,
                          QueryTriggerInteraction triggers, const Collider* ignore,
                          std::vector<physics_detail::Candidate>& out);

    /// Bullet and the bookkeeping behind the interface (used by the implementation only).
    struct Impl;

  private:
    World* world_;
    Vec3 gravity_{0, -9.81f, 0};
    std::unique_ptr<Impl> impl_;
};

}  // namespace survival
