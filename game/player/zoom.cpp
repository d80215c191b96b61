/*
 * Sets the field of view of the object's cameras on each update, narrowed while mouse button 1 is
 * held with a ranged weapon in use. Awake collects the hotbar and cameras; Update starts from the
 * default each time, so zoom never accumulates and releasing the button restores the view.
 */
#include "game/player/zoom.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/network_identity.h"
#include "engine/presentation/camera.h"
#include "game/items/item_definitions.h"
#include "game/items/weapon_item.h"
#include "game/player/current_usable_item.h"
#include "game/player/player_hotbar.h"

namespace survival {

// From 60, a zoom of 20 gives 40, while a zoom of 70 would give -10 and is raised to 1.
float Zoom::ZoomedFieldOfView(float fieldOfView, float zoom) {
    return std::max(kMinFieldOfView, fieldOfView - zoom);
}

void Zoom::Awake() {
    hotbar_ = GetComponent<PlayerHotbar>();
    for (Camera* camera : gameObject().GetComponentsInChildren<Camera>(true))
        cameras_.emplace_back(camera);
    if (!cameras_.empty()) defaultFieldOfView = cameras_.front()->fieldOfView;
}

const ScriptableItem* Zoom::Current() const {
    const PlayerHotbar* hotbar = hotbar_.Get();
    return hotbar ? CurrentUsableItemOrHands(*hotbar) : nullptr;
}

void Zoom::Update() {
    // Other players' objects stop updating here; an object without a network identity carries on.
    if (identity() && !isLocalPlayer()) {
        PauseUpdates(kUpdatePhase);
        return;
    }
    float fieldOfView = defaultFieldOfView;
    if (Input::Of(world()).GetMouseButton(1))
        if (const auto* ranged = dynamic_cast<const RangedWeaponItem*>(Current()))
            fieldOfView = ZoomedFieldOfView(defaultFieldOfView, ranged->zoom);
    for (const auto& ref : cameras_)
        if (Camera* camera = ref.Get()) camera->fieldOfView = fieldOfView;
}

}  // namespace survival
