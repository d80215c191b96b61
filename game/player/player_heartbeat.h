#pragma once
// A heartbeat that grows louder as the local player's health drops; silent for others.

#include <string>

#include "game/common/network_component_non_alloc.h"

namespace survival {

class AudioSource;
class Health;

class PlayerHeartbeat : public NetworkComponentNonAlloc {
  public:
    /// Child holding the looping heartbeat source ("" for this object's own source).
    std::string audioSourcePath = "Heartbeat";

    template <class V>
    void Fields(V& v) {
        v("audioSourcePath", audioSourcePath);
    }

    /// The heartbeat's source, or nullptr.
    AudioSource* audioSource() const;
    Health* health() const;

  protected:
    void Update() override;

  private:
    // Found on first use: every frame asks.
    mutable Ref<AudioSource> audioSource_;
    mutable Ref<Health> health_;
};

}  // namespace survival
