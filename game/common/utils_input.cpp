/*
 * Turns keys, scroll wheel and touches into answers that do not depend on the device. The zoom
 * picks scroll or pinch by what the device offers, and the cursor test asks the interface about
 * the pointer first and then about the touches. Nothing is kept between calls.
 */
#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "game/common/utils.h"

namespace survival {

bool Utils::AnyKeyUp(const Input& input, std::span<const KeyCode> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return input.GetKeyUp(k); });
}

bool Utils::AnyKeyDown(const Input& input, std::span<const KeyCode> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return input.GetKeyDown(k); });
}

bool Utils::AnyKeyPressed(const Input& input, std::span<const KeyCode> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](KeyCode k) { return input.GetKey(k); });
}

bool Utils::IsPointInScreen(Vec2 point, Vec2 screenSize) {
    return point.x >= 0 && point.x <= screenSize.x && point.y >= 0 && point.y <= screenSize.y;
}

float Utils::GetAxisRawScrollUniversal(const Input& input) {
    const float scroll = input.GetAxisRaw("Mouse ScrollWheel");
    if (scroll < 0) return -1;
    if (scroll > 0) return 1;
    return 0;
}

float Utils::GetPinch(const Input& input) {
    if (input.touchCount() != 2) return 0;
    const Touch& a = input.GetTouch(0);
    const Touch& b = input.GetTouch(1);
    // Taking the delta back gives last frame's place: fingers now at x 0 and 10 that moved by -1
    // and 1 were at 1 and 9, so the pinch is 10 - 8 = 2.
    const Vec2 previousA = a.position - a.deltaPosition;
    const Vec2 previousB = b.position - b.deltaPosition;
    return glm::distance(a.position, b.position) - glm::distance(previousA, previousB);
}

float Utils::GetZoomUniversal(const Input& input) {
    // The mouse wins over touch, so a device with both gives no pinch here.
    if (input.mousePresent()) return GetAxisRawScrollUniversal(input);
    if (input.touchSupported()) return GetPinch(input);
    return 0;
}

bool Utils::IsCursorOverUserInterface(World& world) {
    UiSystem* ui = UiSystem::Find(world);
    if (!ui) return false;
    if (ui->events().IsPointerOverUi()) return true;
    for (const Touch& touch : Input::Of(world).touches())
        if (ui->events().Raycast(touch.position)) return true;
    return false;
}

}  // namespace survival
