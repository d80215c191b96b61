#pragma once
// Brings a dead player back: death sets the respawn time; once it has passed (server, each
// frame while dead) `onRespawn` fires until some listener makes the player live again. OnRespawn
// moves the body to a start position with every energy full.
//
// Wire layout: dirty bit 0 `respawnTimeEnd` as a double (full state: the value alone).

#include "engine/core/configured_event.h"
#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class Health;

class PlayerRespawning : public NetworkComponentNonAlloc {
  public:
    /// Seconds from death to respawn.
    float respawnTime = 10;
    /// Network time from which a dead player respawns.
    SyncVar<double> respawnTimeEnd{*this, 0.0};
    /// Raised each server frame while dead and the respawn time has passed.
    ConfiguredEvent onRespawn;

    template <class V>
    void Fields(V& v) {
        v("respawnTime", respawnTime);
        v("onRespawn", onRespawn);
    }

    /// Server: attached to the health's onEmpty; starts the respawn time and the frames that
    /// wait for it.
    void OnDeath();
    /// Server: attached to onRespawn; warps to a start position and fills every energy.
    void OnRespawn();

  protected:
    void Awake() override;
    void Update() override;

  private:
    Health* health() const;
    mutable Ref<Health> health_;  // found on first use: every frame asks
};

}  // namespace survival
