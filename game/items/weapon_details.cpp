/*
 * Fire switches the flash object on and sets its end time; the physics steps then flicker it and
 * switch it off again. WeaponDetails looks its children up by path on each call and keeps no
 * pointers.
 */
#include "game/items/weapon_details.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace survival {

void MuzzleFlash::Fire() {
    gameObject().SetActive(true);
    // A shot during a flash extends it: fired at 10 s and again at 10.05 s with visibleTime 0.1,
    // it ends at 10.15 s.
    endTime = static_cast<float>(time().time()) + visibleTime;
}

void MuzzleFlash::FixedUpdate() {
    std::uniform_real_distribution<float> scale(0.5f, 1.5f);
    const float s = scale(random_);
    // The scale is replaced on each step, so it stays between 0.5 and 1.5, while the rotation
    // below adds up.
    transform().SetLocalScale({s, s, s});
    if (rotate) {
        std::uniform_real_distribution<float> angle(0.0f, 90.0f);
        transform().Rotate({0, 0, 1}, angle(random_));
    }
    if (static_cast<float>(time().time()) >= endTime) gameObject().SetActive(false);
}

MuzzleFlash* WeaponDetails::muzzleFlash() const {
    if (muzzleFlashPath.empty()) return nullptr;
    Transform* flash = transform().Find(muzzleFlashPath);
    return flash ? flash->gameObject().GetComponent<MuzzleFlash>() : nullptr;
}

Transform* WeaponDetails::muzzleLocation() const {
    return muzzleLocationPath.empty() ? nullptr : transform().Find(muzzleLocationPath);
}

}  // namespace survival
