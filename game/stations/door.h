#pragma once
// A door any player opens or closes by interacting with it. The door's object is its hinge:
// it turns by `openAngle` about the vertical axis on every process, the server included, so
// the collider that stops players and monsters moves with it.
//
// Wire layout: dirty bit 0 `open` (bool).

#include <string>

#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"
#include "game/player/interactable.h"

namespace survival {

class Animator;

class Door : public NetworkComponentNonAlloc, public Interactable {
  public:
    /// Yaw of the open door relative to the closed one, degrees.
    float openAngle = 90;
    /// How fast it swings, degrees per second.
    float swingSpeed = 270;
    /// Replicated, dirty bit 0.
    SyncVar<bool> open{*this, false};

    template <class V>
    void Fields(V& v) {
        v("openAngle", openAngle);
        v("swingSpeed", swingSpeed);
    }

    /// "Close door" while open, "Open door" while closed.
    std::string GetInteractionText() override;
    void OnInteractClient(Player& player) override;
    /// Server: toggles `open`.
    void OnInteractServer(Player& player) override;

    /// Current yaw of the hinge relative to the closed door.
    float angle() const { return angle_; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    Animator* animator() const;

    float angle_ = 0;
    Quat closedRotation_ = quat::identity;
};

}  // namespace survival
