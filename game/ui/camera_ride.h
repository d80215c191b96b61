#pragma once
// The camera behind the login screen drifts slowly backwards until this client's player is in
// the world; then this component goes and the player's look drives the camera.

#include "engine/core/component.h"

namespace survival {

class CameraRide : public Component {
  public:
    /// Units per second.
    float speed = 0.1f;

  protected:
    void Update() override;
};

}  // namespace survival
