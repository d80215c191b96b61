#pragma once
// Replicates its object's local position, rotation and scale from the server to every
// observer (a zone that shrinks, a door that swings). Clients set what they receive at once.

#include "engine/net/network_component.h"
#include "engine/net/sync_var.h"

namespace survival {

class NetworkTransform : public NetworkComponent {
  public:
    NetworkTransform();

    /// Seconds between two updates.
    float sendInterval = 0.1f;

    SyncVar<Vec3> position{*this};
    SyncVar<Quat> rotation{*this, quat::identity};
    SyncVar<Vec3> scale{*this, Vec3(1, 1, 1)};

    template <class V>
    void Fields(V& v) {
        v("sendInterval", sendInterval);
    }

  protected:
    void Awake() override;
    void LateUpdate() override;
    void OnStartServer() override;
};

}  // namespace survival
