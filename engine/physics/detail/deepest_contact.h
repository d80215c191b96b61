#pragma once
// The deepest contact Bullet reports between two objects, its normal turned to push the first
// one out (penetration tests of the physics world and of moving capsules).

#include <btBulletCollisionCommon.h>

namespace survival::detail {

struct DeepestContact : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* first = nullptr;
    float deepest = 0;
    btVector3 normal{0, 0, 0};
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float depth = -point.getDistance();
        if (depth > deepest) {
            deepest = depth;
            // Bullet's normal points from the second object towards the first.
            normal =
                a->getCollisionObject() == first ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        }
        return 0;
    }
};

}  // namespace survival::detail
