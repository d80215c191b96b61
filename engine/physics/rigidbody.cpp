/*
 * Routes changes to a body's state either into the live Bullet body or into stored values.
 * Enabling, disabling and switching kinematic mode end in a refresh by the physics world, while
 * forces gather here as one force and one impulse.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/world.h"
#include "engine/physics/detail/bullet.h"
#include "engine/physics/physics_world.h"

namespace survival {

using namespace physics_detail;

void Rigidbody::OnEnable() {
    RefreshColliders();
}

void Rigidbody::OnDisable() {
    RefreshColliders();
}

void Rigidbody::RefreshColliders() {
    // Find rather than Of, so a refresh never adds physics to a world that has none.
    if (PhysicsWorld* physics = PhysicsWorld::Find(world())) physics->Refresh(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == isKinematic) return;
    isKinematic = kinematic;
    if (isActiveAndEnabled()) RefreshColliders();
}

Vec3 Rigidbody::velocity() const {
    return body_ ? ToVec(body_->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
    velocity_ = velocity;
    if (body_) {
        body_->setLinearVelocity(ToBt(velocity));
        // Bullet does not integrate a sleeping body, so the new velocity needs it awake.
        body_->activate(true);
    }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            // Mass counts as it is now: acceleration 3 at mass 2 adds force 6.
            pendingForce_ += force * mass;
            break;
        case ForceMode::Impulse:
            pendingImpulse_ += force;
            break;
        case ForceMode::VelocityChange:
            pendingImpulse_ += force * mass;
            break;
    }
}

}  // namespace survival
