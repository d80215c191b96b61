/*
 * Checks how a character controller gets its settings and what it does to its object's other parts
 * once the world runs. One test follows the data from a JSON object through the registry entry and
 * a JsonFieldReader into the component's fields; the other builds an object by hand and steps the
 * world. Order matters in both: Finish follows read, and fields are set before FinishConstruction.
 */
#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/controller/character_controller_velt.h"
#include "tests/game/controller/controller_scene.h"

namespace survival::test {
namespace {

TEST(Registration, TemplatesSetTheControllersSettingsByName) {
    ComponentRegistry registry;
    RegisterControllerComponents(registry);
    const auto* entry = registry.Find("CharacterControllerVelt");
    ASSERT_NE(entry, nullptr);
    auto component = entry->create();
    // The mask is a list of layer numbers, not a bit value: {0, 9} becomes bits 0 and 9, so 1 +
    // 512 = 513.
    const Json settings = {{"slopeLimit", 50},
                           {"slowAgainstWalls", true},
                           {"center", {0, 1.08, 0}},
                           {"collisionLayerMask", {0, 9}}};
    JsonFieldReader reader(settings, "components[0]");
    entry->read(*component, reader);
    reader.Finish();
    auto& controller = static_cast<CharacterControllerVelt&>(*component);
    EXPECT_FLOAT_EQ(controller.slopeLimit, 50);
    EXPECT_TRUE(controller.slowAgainstWalls);
    EXPECT_FLOAT_EQ(controller.center.y, 1.08f);
    EXPECT_EQ(controller.collisionLayerMask.value, (1u << 0) | (1u << 9));
    EXPECT_FLOAT_EQ(controller.stepOffset, 0.3f);  // untouched defaults stay

    // A misspelled key passes through read without an exception and is reported by Finish, so a
    // caller that skips Finish would not hear of the typo.
    const Json bad = {{"slopLimit", 50}};
    JsonFieldReader badReader(bad, "components[0]");
    entry->read(*component, badReader);
    EXPECT_THROW(badReader.Finish(), ContentError);
}

TEST(Registration, StartMakesTheBodyKinematicAndKeepsTheModelAtItsOffset) {
    ControllerScene scene;
    GameObject& object = scene.world.CreateUnconstructedObject("Player", nullptr);
    GameObject& model = scene.world.CreateObject("Model", &object.transform());
    object.AddComponent<CapsuleCollider>();
    auto& body = object.AddComponent<Rigidbody>();
    auto& controller = object.AddComponent<CharacterControllerVelt>();
    controller.playerRootTransform = "Model";
    controller.rootTransformOffset = {0, -0.1f, 0};
    controller.center = {0, kFeetCenterY, 0};
    scene.world.FinishConstruction(object);
    scene.world.Step();
    EXPECT_TRUE(body.isKinematic);
    EXPECT_FALSE(body.useGravity);
    EXPECT_EQ(object.GetComponent<CapsuleCollider>()->center, controller.center);
    // The next step has to overwrite this with rootTransformOffset, so the offset is applied again
    // after Start and not just once.
    model.transform().SetLocalPosition({0.3f, 0.2f, 0});  // what animation might do
    scene.world.Step();
    EXPECT_EQ(model.transform().localPosition(), controller.rootTransformOffset);
}

}  // namespace
}  // namespace survival::test
