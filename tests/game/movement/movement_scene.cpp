/*
 * Sets up a world in which tests can drive a single player with simulated input. The constructor
 * writes a geometry-only copy of the World scene to its own directory, loads it as content and
 * connects the input; Player then assembles the player in code and keeps pointers to its
 * components for the tests. Frame advances input and world together, so tests queue input first
 * and then call it.
 */
#include "tests/game/movement/movement_scene.h"

#include <filesystem>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/rigidbody.h"
#include "game/player/ik_handling.h"
#include "tests/support/physics_scene.h"

namespace survival::test {

MovementScene::MovementScene(bool withScene) {
    ComponentRegistry registry;
    RegisterPhysicsComponents(registry);
    const auto source = ContentDir();
    std::filesystem::create_directories(dir_.path() / "scenes");
    const Json scene = ReadJsonFile(source / "scenes" / "World.json");
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // Content::Load reads it. The registry is also needed here, before it is moved away.
    std::ofstream(dir_.path() / "scenes" / "World.json") << GeometryOnly(scene, registry).dump(1);
    if (std::filesystem::exists(source / "layers.json"))
        std::filesystem::copy_file(source / "layers.json", dir_.path() / "layers.json");
    content = Content::Load(dir_.path(), std::move(registry));
    world = std::make_unique<TestWorld>(content);
    if (withScene)
        for (const TemplateNode& node : content->FindScene("World")->objects)
            Instantiate(*world, node, &content->templates());
    PhysicsWorld::Of(*world);
    Input::Of(*world).SetBackend(input);
    Input::Of(*world).SetCursorLockState(CursorLockMode::Locked);
}

PlayerMovement& MovementScene::Player(const Vec3& feet) {
    GameObject& object = world->CreateUnconstructedObject("Player", nullptr);
    object.SetTag("Player");
    object.transform().SetPosition(feet);
    object.AddComponent<CapsuleCollider>();
    object.AddComponent<Rigidbody>();
    controller = &object.AddComponent<CharacterControllerVelt>();
    // This puts the capsule's lower end at skinWidth above the feet: the centre is half the height
    // above that point.
    controller->center = {0, controller->skinWidth + controller->height / 2, 0};
    health = &object.AddComponent<Health>();
    endurance = &object.AddComponent<Endurance>();
    movement = &object.AddComponent<PlayerMovement>();
    look = &object.AddComponent<PlayerLook>();
    object.AddComponent<IKHandling>();
    object.AddComponent<AudioSource>();
    world->FinishConstruction(object);
    // Position, health and endurance are set once construction has finished, and one frame runs
    // before the caller gets the player.
    controller->SetPosition(feet, true);
    health->SetCurrent(health->max());
    endurance->SetCurrent(endurance->max());
    Frame();
    return *movement;
}

void MovementScene::Frame(float dt) {
    // Input goes first so that the tick sees this frame's input.
    Input::Of(*world).BeginFrame(dt);
    world->Tick(dt);
}

void MovementScene::Frames(int count, float dt) {
    for (int i = 0; i < count; ++i)
        Frame(dt);
}

}  // namespace survival::test
