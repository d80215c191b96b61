/*
 * On the server, copies the transform into three synced values each LateUpdate; elsewhere, a
 * change to any of them writes all three back to the transform.
 */
#include "engine/net/network_transform.h"

#include "engine/core/transform.h"

namespace survival {

NetworkTransform::NetworkTransform() {
    auto apply = [this] {
        // Without this check, a hook raised while LateUpdate assigns position could put the old
        // synced rotation and scale back over the new ones.
        if (isServer()) return;
        transform().SetLocalPosition(position.get());
        transform().SetLocalRotation(rotation.get());
        transform().SetLocalScale(scale.get());
    };
    position.onChanged.AddListener([apply](const Vec3&, const Vec3&) { apply(); });
    rotation.onChanged.AddListener([apply](const Quat&, const Quat&) { apply(); });
    scale.onChanged.AddListener([apply](const Vec3&, const Vec3&) { apply(); });
}

void NetworkTransform::Awake() {
    syncInterval = sendInterval;
}

void NetworkTransform::OnStartServer() {
    syncInterval = sendInterval;
    LateUpdate();
}

void NetworkTransform::LateUpdate() {
    if (!isServer()) return;
    const Transform& t = transform();
    position = t.localPosition();
    rotation = t.localRotation();
    scale = t.localScale();
}

}  // namespace survival
