#pragma once
// The parts of a weapon's hand model that the shot needs: where the muzzle is and the flash
// that lights up there. Both are found by child name when the model is created.

#include <random>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace survival {

class Transform;

/// A flash object at the muzzle: shown for a moment after every shot, flickering in size.
class MuzzleFlash : public Component {
  public:
    /// Seconds the flash stays visible after a shot.
    float visibleTime = 0.1f;
    /// Whether the flash also spins about its forward axis while visible.
    bool rotate = true;
    /// Local game time at which the flash ends.
    float endTime = 0;

    template <class V>
    void Fields(V& v) {
        v("visibleTime", visibleTime);
        v("rotate", rotate);
    }

    /// Shows the flash for visibleTime seconds.
    void Fire();

  protected:
    void FixedUpdate() override;

  private:
    std::mt19937 random_{std::random_device{}()};
};

/// On a weapon's hand model.
class WeaponDetails : public Component {
  public:
    /// Child paths of the flash object and of the muzzle point (empty for none).
    std::string muzzleFlashPath;
    std::string muzzleLocationPath;

    template <class V>
    void Fields(V& v) {
        v("muzzleFlash", muzzleFlashPath);
        v("muzzleLocation", muzzleLocationPath);
    }

    MuzzleFlash* muzzleFlash() const;
    Transform* muzzleLocation() const;
};

}  // namespace survival
