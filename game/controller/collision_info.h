#pragma once
// The first contact of one move with one collider, handed to the controller's listeners.

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/controller/character_controller_velt.h"

namespace survival {

struct CollisionInfo {
    Ref<Collider> collider;
    Ref<CharacterControllerVelt> controller;
    Ref<GameObject> gameObject;
    /// Unit direction of the piece of the move that touched the collider.
    Vec3 moveDirection{0, 0, 0};
    /// Distance from the move's start to the capsule's place at the contact.
    float moveLength = 0;
    Vec3 normal{0, 0, 0};
    Vec3 point{0, 0, 0};
    /// The collider's rigid body, or none.
    Ref<Rigidbody> rigidbody;

    /// The collider's transform, or nullptr when its object is gone.
    Transform* transform() const {
        GameObject* object = gameObject.Get();
        return object ? &object->transform() : nullptr;
    }
};

}  // namespace survival
