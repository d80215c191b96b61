#pragma once
// Conversions between our math types and Bullet's, and the physics world's record of one
// collision object. Only the physics module's sources include this.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "engine/core/prefetch.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/body_grid.h"
#include "engine/physics/detail/primitives.h"

namespace survival::physics_detail {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& position, const Quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

enum class BodyKind : uint8_t { Static, Kinematic, Dynamic };

/// One enabled collider's collision object in the physics world. What a placing and a box
/// query read comes first, so that both touch as few cache lines as they can.
struct Body {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody when dynamic
    BodyKind kind = BodyKind::Static;
    /// Moved since the grid of bodies that have a rigidbody last caught up.
    bool movingGridBehind = false;
    /// Moved, and left behind by a sync for a query that leaves it out.
    bool syncDeferred = false;
    /// The sync pass that last looked at this body: one visit per pass is enough.
    uint64_t syncPass = 0;
    /// The next body on the same object, in the physics world's chains per object.
    Body* nextOnObject = nullptr;
    ShapePose pose;  // the pose last given to Bullet
    /// Its shape where it stands and a sphere around that, as of its last placing: what a box
    /// query hands out without reading Bullet's object and shape again.
    Primitive primitive;
    Vec3 boundCentre{0, 0, 0};
    float boundRadius = 0;
    BodyGrid::Entry grid;
    /// On the grid of bodies that have a rigidbody.
    BodyGrid::Entry movingGrid;
    Ref<Collider> ref;
    Rigidbody* rigidbody = nullptr;  // the owner of a dynamic body
    std::size_t index = 0;
    /// Where this collider's trigger receivers sit in the physics world's list, and for
    /// which step.
    uint64_t receiverStep = 0;
    uint32_t receiverBegin = 0, receiverEnd = 0;
    /// The receivers themselves, as of the world's component version `receiversFound`.
    std::vector<Component*> receivers;
    uint64_t receiversFound = ~uint64_t{0};
};

/// Asks for the part of `body` a box query reads: all before its grid entries.
inline void PrefetchQueried(const Body& body) {
    Prefetch(&body, static_cast<std::size_t>(reinterpret_cast<const char*>(&body.grid) -
                                             reinterpret_cast<const char*>(&body)));
}

}  // namespace survival::physics_detail
