#pragma once
// Closed-form sweeps, distances and penetration for the shapes our scenes are made of (boxes,
// spheres and capsules), so that casts and overlaps need neither Bullet's iterative convex cast
// nor its GJK/EPA solvers. A sphere is a capsule whose two cap centres coincide.
//
// Conventions match Bullet's convex casts: a sweep's contact normal points from the obstacle
// towards the moving shape and its point lies on the obstacle's surface. Where a closed form has
// no answer (a capsule's core already inside the other shape) the functions say so, and the
// caller asks Bullet instead.

#include <optional>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/raycast_hit.h"

class btCollisionObject;
class btCollisionShape;
class btTransform;

namespace survival::physics_detail {

/// A box, sphere or capsule in world space.
struct Primitive {
    enum class Kind : unsigned char { None, Box, Capsule };
    Kind kind = Kind::None;
    /// Box: centre, orientation and half extents.
    Vec3 centre{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 half{0, 0, 0};
    /// Capsule: the two cap centres (equal for a sphere) and the radius.
    Vec3 a{0, 0, 0}, b{0, 0, 0};
    float radius = 0;
};

/// How far the surface lies beyond the core (a box's core is all of it).
inline float RadiusOf(const Primitive& primitive) {
    return primitive.kind == Primitive::Kind::Capsule ? primitive.radius : 0;
}

/// The primitive of a collision object where it stands; kind None for any other shape.
Primitive PrimitiveOf(const btCollisionObject& object);
/// The same for a shape placed at `transform`.
Primitive PrimitiveOf(const btCollisionShape& shape, const btTransform& transform);

/// A sphere around the primitive.
void BoundingSphere(const Primitive& primitive, Vec3& centre, float& radius);

/// Where a moving shape first touches an obstacle.
struct SweepContact {
    /// Fraction of the motion travelled, 0 to 1.
    float fraction = 0;
    /// From the obstacle towards the moving shape, unit length.
    Vec3 normal{0, 0, 0};
    /// On the obstacle's surface.
    Vec3 point{0, 0, 0};
};

/// The outcome of a closed-form test: no contact, a contact, or no closed-form answer.
enum class Answer { Miss, Hit, Unknown };

/// Sweeps the capsule (a, b, r) by `motion` against `other`. A capsule that already overlaps
/// `other` hits it at fraction 0 when the motion leads further in, and misses it otherwise.
Answer SweepCapsule(const Vec3& a, const Vec3& b, float r, const Vec3& motion,
                    const Primitive& other, SweepContact& contact);

/// The closest points of the core (a, b) and the core of `other` (a box's is all of it), for
/// several sweeps of one core from one place.
struct CoreGap {
    float squaredDistance = 0;
    Vec3 onCapsule{0, 0, 0}, onOther{0, 0, 0};
};
CoreGap GapBetweenCores(const Vec3& a, const Vec3& b, const Primitive& other);
/// SweepCapsule from where the gap to `other` was measured.
Answer SweepCapsule(const Vec3& a, const Vec3& b, float r, const Vec3& motion,
                    const Primitive& other, const CoreGap& gap, SweepContact& contact);

/// How far the capsule (a, b, r) must move to stop overlapping `other`: Hit with `direction`
/// and `depth` when it overlaps by more than `slop`, Miss when it does not.
Answer PenetrationOfCapsule(const Vec3& a, const Vec3& b, float r, const Primitive& other,
                            float slop, Vec3& direction, float& depth);

/// Whether `x` and `y` overlap by more than `slop`, into `overlaps`; false when neither is a
/// capsule or sphere (two boxes have no closed form here).
bool PrimitivesOverlap(const Primitive& x, const Primitive& y, float slop, bool& overlaps);

/// The ray from `origin` along `motion` (fraction 0 to 1) against `other`: Hit with the
/// fraction and the surface normal; a ray starting inside finds nothing.
Answer RayPrimitive(const Vec3& origin, const Vec3& motion, const Primitive& other, float& fraction,
                    Vec3& normal);

/// How far `x` must move to stop overlapping `y`, as PenetrationOfCapsule, for any pair in which
/// one is a capsule or sphere.
Answer PrimitivePenetration(const Primitive& x, const Primitive& y, float slop, Vec3& direction,
                            float& depth);

/// PrimitivePenetration with the touch slop, as the penetration queries answer: none when
/// there is no closed form, else the penetration or none for no overlap.
std::optional<std::optional<Penetration>> ClosedFormPenetration(const Primitive& x,
                                                                const Primitive& y);

/// Whether the capsule (a, b, r) overlaps `other` by more than `slop`.
bool CapsuleOverlaps(const Vec3& a, const Vec3& b, float r, const Primitive& other, float slop);

}  // namespace survival::physics_detail

namespace survival {
class Collider;
}

namespace survival::physics_detail {

/// A collider found near a query, with its shape where it stands.
struct Candidate {
    Collider* collider = nullptr;
    Primitive primitive;
    /// Its broadphase box.
    Vec3 min{0, 0, 0}, max{0, 0, 0};
    /// A sphere around its primitive.
    Vec3 boundCentre{0, 0, 0};
    float boundRadius = 0;
};

/// Constants both the world's sweeps and the closed-form ones keep to.
/// A sweep that starts this close to a surface counts as starting in contact.
inline constexpr float kContactDistance = 1e-4f;
/// Moving along a touched surface within this cosine is parallel, not into it.
inline constexpr float kParallelCosine = 1e-3f;
/// Shapes closer than this into each other only touch.
inline constexpr float kTouchSlop = 1e-5f;

}  // namespace survival::physics_detail
