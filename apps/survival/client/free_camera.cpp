/*
 * Turns and moves a camera object from player input. Start takes the yaw and pitch from the
 * scene's rotation, and Update changes those two numbers and rebuilds the rotation from them, so
 * roll stays at zero once the player turns.
 */
#include "apps/survival/client/free_camera.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"

namespace survival {

void FreeCamera::Start() {
    const Vec3 euler = transform().eulerAngles();
    yaw_ = euler.y;
    // Maps 350 to -10, for example; unmapped, the clamp in Update would snap such a camera to 89.
    pitch_ = euler.x > 180 ? euler.x - 360 : euler.x;
}

void FreeCamera::Update() {
    Input& input = Input::Of(world());
    if (input.textFieldFocused()) return;
    if (input.GetMouseButton(1)) {
        yaw_ += input.mouseDelta().x * lookSensitivity;
        pitch_ = std::clamp(pitch_ + input.mouseDelta().y * lookSensitivity, -89.0f, 89.0f);
        transform().SetRotation(math::Euler(pitch_, yaw_, 0));
    }
    const Vec3 move{input.GetAxisRaw("Horizontal"), input.GetAxisRaw("Horizontal2"),
                    input.GetAxisRaw("Vertical")};
    if (move == vec3::zero) return;
    const float step =
        speed * (input.GetKey(KeyCode::LeftShift) ? fastFactor : 1) * time().deltaTime();
    const Transform& t = transform();
    // Rising follows the world's up axis even when the camera is pitched.
    transform().SetPosition(t.position() +
                            (t.right() * move.x + vec3::up * move.y + t.forward() * move.z) * step);
}

}  // namespace survival
