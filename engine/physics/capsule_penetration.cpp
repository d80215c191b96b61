/*
 * Finds how far a capsule must move to leave one collider. Compute first tries a closed-form
 * answer for the two shapes; without one it runs Bullet's contact test in a private collision
 * world, pushing the capsule out step by step. The two collision objects are shared by all calls
 * on an instance, so calls must not overlap.
 */
#include "engine/physics/capsule_penetration.h"
#include "engine/physics/detail/deepest_contact.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/detail/primitives.h"

namespace survival {

using namespace physics_detail;

// A private, empty collision world: only its dispatcher is used, so the test never touches
// the physics world's broadphase and costs no allocation once its pools are warm.
struct CapsulePenetration::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btSimpleBroadphase broadphase{4};
    btCollisionWorld collisions{&dispatcher, &broadphase, &configuration};
    btCollisionObject capsuleObject;
    btCollisionObject otherObject;
};

CapsulePenetration::CapsulePenetration() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
CapsulePenetration::~CapsulePenetration() = default;

CapsulePenetration& CapsulePenetration::Of(World& world) {
    return world.Registry<CapsulePenetration>();
}

std::optional<Penetration> CapsulePenetration::Compute(const Vec3& point1, const Vec3& point2,
                                                       float radius, const Collider& other) {
    const ShapePose pose = other.pose();
    btCollisionShape* otherShape = other.shape(pose.scale);
    if (!otherShape) return std::nullopt;
    const Vec3 axis = point2 - point1;
    const float length = math::Magnitude(axis);
    // Bullet's capsule stands along y. When the cap centres coincide there is no direction to turn
    // to, and the capsule is a sphere anyway.
    const Quat rotation = length > 1e-6f ? math::FromToRotation(vec3::up, axis) : quat::identity;
    const Vec3 centre = (point1 + point2) * 0.5f;
    Primitive self;
    self.kind = Primitive::Kind::Capsule;
    self.a = point1;
    self.b = point2;
    self.radius = std::abs(radius);
    if (const auto known = ClosedFormPenetration(
            self, PrimitiveOf(*otherShape, ToBt(pose.position, pose.rotation))))
        return *known;
    // Bullet takes the distance between the cap centres, not the full height: length 1 with radius
    // 0.5 stands 2 tall.
    btCapsuleShape capsule(std::abs(radius), length);

    Impl& m = *impl_;
    m.capsuleObject.setCollisionShape(&capsule);
    m.otherObject.setCollisionShape(otherShape);
    m.otherObject.setWorldTransform(ToBt(pose.position, pose.rotation));

    // Push out of the deepest contact and look again: the contacts of a mesh's triangles merge
    // into one vector instead of adding up.
    constexpr int kIterations = 8;
    constexpr float kSlop = 1e-5f;
    Vec3 moved{0, 0, 0};
    for (int i = 0; i < kIterations; ++i) {
        m.capsuleObject.setWorldTransform(ToBt(centre + moved, rotation));
        detail::DeepestContact contact;
        contact.first = &m.capsuleObject;
        m.collisions.contactPairTest(&m.capsuleObject, &m.otherObject, contact);
        if (contact.deepest <= kSlop || contact.normal.length2() == 0) break;
        // Two coplanar floor triangles 0.3 deep give 0.3, not 0.6: after the first push the second
        // no longer overlaps.
        moved += math::Normalized(ToVec(contact.normal)) * contact.deepest;
    }
    // The capsule is a local of this call, so the reused objects must not keep its address.
    m.capsuleObject.setCollisionShape(nullptr);
    m.otherObject.setCollisionShape(nullptr);
    const float distance = math::Magnitude(moved);
    if (distance <= kSlop) return std::nullopt;
    return Penetration{moved / distance, distance};
}

}  // namespace survival
