#pragma once
// Aiming a ranged weapon with the secondary mouse button narrows every camera's field of view
// by the weapon's zoom.

#include <vector>

#include "engine/core/ref.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class Camera;
class PlayerHotbar;
class ScriptableItem;

class Zoom : public NetworkComponentNonAlloc {
  public:
    /// Smallest field of view a zoom may leave, in degrees.
    static constexpr float kMinFieldOfView = 1;

    /// Field of view of the first camera when the object woke.
    float defaultFieldOfView = 60;

    /// The field of view for a weapon zoom: never 0 or less, whatever the weapon says.
    static float ZoomedFieldOfView(float defaultFieldOfView, float zoom);

  protected:
    void Awake() override;
    void Update() override;

  private:
    const ScriptableItem* Current() const;
    Ref<PlayerHotbar> hotbar_;
    std::vector<Ref<Camera>> cameras_;
};

}  // namespace survival
