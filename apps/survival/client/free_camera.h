#pragma once
// A camera to look around with until the player's own camera arrives: WASD or arrows move,
// E and Q rise and sink, the right mouse button held turns, Left Shift hurries.

#include "engine/core/component.h"

namespace survival {

class FreeCamera : public Component {
  public:
    /// Units per second; Left Shift multiplies by `fastFactor`.
    float speed = 8;
    float fastFactor = 4;
    /// Degrees per pixel of mouse movement.
    float lookSensitivity = 0.2f;

  protected:
    void Start() override;
    void Update() override;

  private:
    float yaw_ = 0;
    float pitch_ = 0;
};

}  // namespace survival
