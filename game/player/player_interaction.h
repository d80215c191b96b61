#pragma once
// Using world objects: the local player targets the Interactable it looks at and presses the
// interaction key; the server repeats the ray from its own view before it reacts.

#include "engine/core/ref.h"
#include "engine/input/key_code.h"
#include "engine/math/vector.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class Interactable;
class Player;

class PlayerInteraction : public NetworkComponentNonAlloc {
  public:
    PlayerInteraction();

    /// Farthest distance from the eye to a target's pivot, and the ray's length.
    float range = 3;
    KeyCode key = KeyCode::F;

    template <class V>
    void Fields(V& v) {
        v("range", range);
        v("key", key);
    }

    /// The Interactable on the object the look ray along `direction` hits, when that object's
    /// pivot is within `range` of the eye; nullptr otherwise.
    Interactable* RaycastFindInteractable(const Vec3& direction) const;
    /// Command: interacts with what the server sees along the eye -> `lookAt` ray.
    void CmdInteract(Vec3 lookAt);

    /// Local player: what it looks at now (the prompt's target), or nullptr.
    Interactable* current() const;
    Player* player() const;

  protected:
    void Update() override;

  private:
    Vec3 Origin() const;

    // The target's object, so that a target destroyed meanwhile reads as none.
    Ref<GameObject> current_;
};

}  // namespace survival
