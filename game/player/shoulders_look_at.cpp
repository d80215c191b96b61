/*
 * Aims up to two shoulder bones at the far look position. Awake records each bone's rest rotation,
 * and LateUpdate combines it with the look direction and the configured offset while Active allows
 * it.
 */
#include "game/player/shoulders_look_at.h"

#include "engine/core/transform.h"
#include "game/items/usable_item.h"
#include "game/player/current_usable_item.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_look.h"

namespace survival {

void ShouldersLookAt::Awake() {
    hotbar_ = GetComponentInParent<PlayerHotbar>();
    look_ = GetComponentInParent<PlayerLook>();
    const Quat body = transform().rotation();
    // The body is turned to identity while recording, then put back. Otherwise a player created
    // facing 90 degrees would carry that turn into each later aim.
    transform().SetRotation(quat::identity);
    for (ShoulderInfo* info : {&leftShoulder, &rightShoulder})
        if (Transform* bone = Bone(*info)) info->initialRotation = bone->rotation();
    transform().SetRotation(body);
}

Transform* ShouldersLookAt::Bone(const ShoulderInfo& info) const {
    return info.bone.empty() ? nullptr : transform().Find(info.bone);
}

bool ShouldersLookAt::Active() const {
    const PlayerLook* look = look_.Get();
    const PlayerHotbar* hotbar = hotbar_.Get();
    if (!look || !hotbar || look->IsFreeLooking()) return false;
    const auto* usable = dynamic_cast<const UsableItem*>(CurrentUsableItemOrHands(*hotbar));
    return usable && usable->shoulderLookAtWhileHolding;
}

void ShouldersLookAt::LateUpdate() {
    if (!Active()) return;
    // Active has just confirmed that look_ is set. Each bone aims from its own position, so both
    // shoulders converge on the target.
    const Vec3 target = look_->lookPositionFar();
    for (const ShoulderInfo* info : {&leftShoulder, &rightShoulder})
        if (Transform* bone = Bone(*info))
            bone->SetRotation(math::LookRotation(target - bone->position()) *
                              info->initialRotation * math::Euler(info->rotationOffset));
}

}  // namespace survival
