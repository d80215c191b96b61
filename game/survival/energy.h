#pragma once
// A bounded integer stat of an entity (health, hydration, nutrition, temperature, endurance).
// Only the server changes it; the value replicates to every client. A repeating server timer
// applies the per-tick change; what a tick pushes below 0 or above the maximum may pass on to
// another energy, and reaching 0 fires `onEmpty`.
//
// Wire layout: dirty bit 0 is the stored value as int32 (full state: the value alone).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/configured_event.h"
#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"
#include "game/persistence/character_persistence.h"

namespace survival {

class Health;

class Energy : public NetworkComponentNonAlloc {
  public:
    /// Seconds between recovery ticks, also the first delay.
    int32_t recoveryTickRate = 1;
    /// Component type names on the same object that take the excess of a tick ("Health").
    std::string overflowInto;
    std::string underflowInto;
    /// Fill to the maximum when the object starts on the server.
    bool spawnFull = true;
    /// Invoked when the stored value goes from non-zero to 0.
    ConfiguredEvent onEmpty;

    template <class V>
    void Fields(V& v) {
        v("recoveryTickRate", recoveryTickRate);
        v("overflowInto", overflowInto);
        v("underflowInto", underflowInto);
        v("spawnFull", spawnFull);
        v("onEmpty", onEmpty);
    }

    virtual int32_t max() const = 0;
    virtual int32_t recoveryPerTick() const = 0;

    /// The stored value limited to the present maximum.
    int32_t current() const;
    /// Server: stores the value clamped to [0, max]; fires onEmpty on the transition to 0.
    void SetCurrent(int32_t value);
    /// current / max; 0 when either is 0.
    float Percent() const;
    /// One recovery tick (server only).
    void Recover();

    /// The Health of the same entity (no energy recovers while it is at 0).
    Health* health() const;
    Energy* overflowTarget() const;
    Energy* underflowTarget() const;
    /// The replicated stored value (before the maximum applies).
    const SyncVar<int32_t>& stored() const { return current_; }

  protected:
    void Awake() override;
    void OnStartServer() override;

    /// Every component of the object implementing I, found once and kept.
    template <class I>
    const std::vector<I*>& Contributors(std::vector<I*>& cache, bool& found) const {
        if (!found) {
            cache = gameObject().GetComponents<I>();
            found = true;
        }
        return cache;
    }

  private:
    Energy* FindEnergy(const std::string& typeName) const;

    SyncVar<int32_t> current_{*this, 0};
};

}  // namespace survival
