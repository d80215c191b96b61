/*
 * Builds the boxes, ramps and controllers that the controller tests move through. Ground and Ramp
 * only work out a pose and leave the creation to Box, so every piece of scenery is a box collider
 * without a rigidbody. Everything goes into one world, which the header declares before the
 * physics reference, so it exists when the constructor looks up its physics.
 */
#include "tests/game/controller/controller_scene.h"

#include <cmath>

#include "engine/math/scalar.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"

namespace survival::test {

ControllerScene::ControllerScene() : physics(PhysicsWorld::Of(world)) {}

BoxCollider& ControllerScene::Box(const Vec3& position, const Vec3& size, const Vec3& euler,
                                  const std::string& name) {
    GameObject& object = world.CreateObject(name);
    object.transform().SetPosition(position);
    object.transform().SetEulerAngles(euler);
    auto& box = object.AddComponent<BoxCollider>();
    // The size is assigned after the collider was added, so Refresh has to follow for the change
    // to take effect.
    box.size = size;
    box.Refresh();
    return box;
}

BoxCollider& ControllerScene::Ground(float y, float size) {
    return Box({0, y - 0.5f, 0}, {size, 1, size}, {0, 0, 0}, "Ground");
}

void ControllerScene::Ramp(float degrees, float startZ, float rise, bool plateau) {
    // The angle must not be 0, because the length is divided by its sine. For 30 degrees and a
    // rise of 1, the ramp is 2 long and covers about 1.73 along z.
    const float a = degrees * math::kDeg2Rad;
    const float length = rise / std::sin(a);
    const float thickness = 1;
    // Rotating about -x raises the box's +z end; its top face's lower edge sits at startZ.
    const Vec3 alongTop{0, std::sin(a), std::cos(a)};
    const Vec3 upNormal{0, std::cos(a), -std::sin(a)};
    const Vec3 centre =
        Vec3{0, 0, startZ} + alongTop * (length * 0.5f) - upNormal * (thickness * 0.5f);
    Box(centre, {20, thickness, length}, {-degrees, 0, 0}, "Ramp");
    if (plateau) {
        // The plateau is 20 long and centred 10 past the upper edge, so it begins right where the
        // ramp ends, with its top at `rise`.
        const float topZ = startZ + length * std::cos(a);
        Box({0, rise - 0.5f, topZ + 10}, {20, 1, 20}, {0, 0, 0}, "Plateau");
    }
}

CharacterControllerVelt& ControllerScene::Controller(const Vec3& feet, bool slowAgainstWalls,
                                                     const std::string& name, bool grounded) {
    GameObject& object = world.CreateUnconstructedObject(name, nullptr);
    object.transform().SetPosition(feet);
    object.AddComponent<CapsuleCollider>();
    object.AddComponent<Rigidbody>();
    auto& controller = object.AddComponent<CharacterControllerVelt>();
    // Set while the object is still unconstructed, so that the controller already has these values
    // when FinishConstruction runs.
    controller.center = {0, kFeetCenterY, 0};
    controller.slowAgainstWalls = slowAgainstWalls;
    world.FinishConstruction(object);
    controller.SetPosition(feet, grounded);
    return controller;
}

Vec3 ControllerScene::Feet(const CharacterControllerVelt& controller) {
    return controller.GetFootWorldPosition();
}

}  // namespace survival::test
