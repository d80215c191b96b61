#pragma once
// A body that moves colliders. Kinematic bodies follow their transform; dynamic ones are
// integrated by the physics world with gravity and the forces added for the next step.
// A dynamic body takes its shape from the first non-trigger collider on its own object.

#include "engine/core/component.h"
#include "engine/math/vector.h"

class btRigidBody;

namespace survival {

enum class ForceMode : uint8_t {
    /// Newtons over the next step (mass counts).
    Force,
    /// Metres per second squared over the next step (mass ignored).
    Acceleration,
    /// An instant change of momentum (mass counts).
    Impulse,
    /// An instant change of velocity (mass ignored).
    VelocityChange,
};

class Rigidbody : public Component {
  public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    /// Keeps the body upright (falling corpses that should not roll).
    bool freezeRotation = false;

    template <class V>
    void Fields(V& v) {
        v("mass", mass);
        v("isKinematic", isKinematic);
        v("useGravity", useGravity);
        v("freezeRotation", freezeRotation);
    }

    /// Switches between kinematic and dynamic at run time.
    void SetKinematic(bool kinematic);
    Vec3 velocity() const;
    void SetVelocity(const Vec3& velocity);
    /// Adds a force for the next physics step only.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    void RefreshColliders();

    Vec3 velocity_{0, 0, 0};
    /// Forces and instant changes waiting for the next step, as force and impulse.
    Vec3 pendingForce_{0, 0, 0};
    Vec3 pendingImpulse_{0, 0, 0};
    btRigidBody* body_ = nullptr;  // while dynamic and in a world
};

}  // namespace survival
