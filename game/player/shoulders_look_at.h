#pragma once
// Turns the shoulder bones towards the point the player looks at while the held item asks for
// it; remote copies aim with their replicated look direction.

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace survival {

class PlayerHotbar;
class PlayerLook;

struct ShoulderInfo {
    /// Child path of the bone; empty for none.
    std::string bone;
    /// Euler degrees applied after the look rotation.
    Vec3 rotationOffset{0, 0, 0};
    /// The bone's world rotation with the body unrotated, recorded at creation.
    Quat initialRotation = quat::identity;
};

class ShouldersLookAt : public Component {
  public:
    ShoulderInfo leftShoulder, rightShoulder;

    template <class V>
    void Fields(V& v) {
        v("leftShoulder", leftShoulder.bone);
        v("leftShoulderOffset", leftShoulder.rotationOffset);
        v("rightShoulder", rightShoulder.bone);
        v("rightShoulderOffset", rightShoulder.rotationOffset);
    }

    /// Whether the shoulders follow the look this frame.
    bool Active() const;

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    Transform* Bone(const ShoulderInfo& info) const;
    Ref<PlayerHotbar> hotbar_;
    Ref<PlayerLook> look_;
};

}  // namespace survival
