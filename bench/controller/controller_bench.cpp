// 100 capsule controllers walking through the default scene for 10 s of 0.02 s steps, and the
// same walks with Bullet's kinematic character controller in the same run. Reports the cost per
// move of each and their ratio (machines here are noisy; only the ratio travels).

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/controller/character_controller_velt.h"

namespace survival {
namespace {

constexpr int kWalkers = 100;
constexpr float kStep = 0.02f;
constexpr int kSteps = 500;  // 10 s
constexpr float kSpeed = 5;
constexpr float kGravity = 9.81f;
// Bullet's controller comes to rest with its capsule's centre this high above a flat floor
// (not at half its height), so its rise is measured from there.
constexpr float kBulletRestHeight = 0.46f;

/// One solid box of the scene, in world space.
struct SceneBox {
    Vec3 position;
    Quat rotation;
    Vec3 size;
};

Vec3 ReadVec3(const nlohmann::json& node, const char* key, Vec3 fallback) {
    if (!node.contains(key)) return fallback;
    const auto& a = node[key];
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

void CollectBoxes(const nlohmann::json& node, const Vec3& parentPosition,
                  const Quat& parentRotation, const Vec3& parentScale, std::vector<SceneBox>& out) {
    const Vec3 local = ReadVec3(node, "position", {0, 0, 0});
    const Quat rotation = parentRotation * math::Euler(ReadVec3(node, "rotation", {0, 0, 0}));
    const Vec3 scale = parentScale * ReadVec3(node, "scale", {1, 1, 1});
    const Vec3 position = parentPosition + parentRotation * (local * parentScale);
    for (const auto& component : node.value("components", nlohmann::json::array())) {
        if (component.value("type", "") != "BoxCollider" || component.value("isTrigger", false))
            continue;
        const Vec3 center = ReadVec3(component, "center", {0, 0, 0});
        out.push_back({position + rotation * (center * scale), rotation,
                       ReadVec3(component, "size", {1, 1, 1}) * scale});
    }
    for (const auto& child : node.value("children", nlohmann::json::array()))
        CollectBoxes(child, position, rotation, scale, out);
}

/// The solid boxes of content/scenes/World.json (the default scene is built of boxes).
std::vector<SceneBox> DefaultSceneBoxes() {
    std::ifstream file(std::string(SURVIVAL_CONTENT_DIR) + "/scenes/World.json");
    const nlohmann::json scene = nlohmann::json::parse(file);
    std::vector<SceneBox> boxes;
    for (const auto& object : scene["objects"])
        CollectBoxes(object, {0, 0, 0}, quat::identity, {1, 1, 1}, boxes);
    return boxes;
}

struct Walk {
    Vec3 start;  // feet
    Vec3 direction;
};

/// Walkers on a grid in the open middle of the map, each heading for one of the scene's
/// features (slopes, steps, the low beam, the wall, doorways, the tower) and beyond.
std::vector<Walk> Walks() {
    const Vec3 targets[] = {{13, 0, 22}, {11.6f, 0, 32}, {-8, 0, 22},  {-8, 0, 32},  {-20, 0, 0},
                            {-30, 0, 0}, {-10, 0, -19},  {15, 0, -19}, {30, 0, -20}, {0, 0, 41}};
    std::vector<Walk> walks;
    for (int i = 0; i < kWalkers; ++i) {
        const Vec3 start{-13.5f + 3.0f * static_cast<float>(i % 10), 0,
                         -8.0f + 2.0f * static_cast<float>(i / 10)};
        walks.push_back({start, math::Normalized(targets[i % 10] - start)});
    }
    return walks;
}

struct WalkResult {
    double seconds = 0;
    double meanTravel = 0;
    double meanRise = 0;
    /// Walkers that ended more than 0.5 m below where they started (fell off or through).
    int sunk = 0;
};

WalkResult WalkVelt(const std::vector<SceneBox>& boxes, const std::vector<Walk>& walks) {
    World world;
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    (void)physics;
    for (const SceneBox& b : boxes) {
        GameObject& object = world.CreateObject("Box");
        object.transform().SetPositionAndRotation(b.position, b.rotation);
        object.AddComponent<BoxCollider>().size = b.size;
        object.GetComponent<BoxCollider>()->Refresh();
    }
    std::vector<CharacterControllerVelt*> controllers;
    for (const Walk& walk : walks) {
        GameObject& object = world.CreateUnconstructedObject("Player", nullptr);
        object.transform().SetPosition(walk.start);
        object.AddComponent<CapsuleCollider>();
        object.AddComponent<Rigidbody>();
        auto& controller = object.AddComponent<CharacterControllerVelt>();
        controller.center = {0, 1.08f, 0};
        world.FinishConstruction(object);
        controller.SetPosition(walk.start, true);
        controllers.push_back(&controller);
    }
    std::vector<float> fall(walks.size(), 0);
    const auto begin = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) {
        for (std::size_t i = 0; i < controllers.size(); ++i) {
            CharacterControllerVelt& c = *controllers[i];
            fall[i] = c.isGrounded() ? 0 : std::max(fall[i] - kGravity * kStep, -50.0f);
            c.Move(walks[i].direction * (kSpeed * kStep) + Vec3{0, fall[i] * kStep, 0});
        }
    }
    WalkResult result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const Vec3 end = controllers[i]->transform().position();
        result.meanTravel += math::Distance(Vec3{end.x, 0, end.z}, walks[i].start) / kWalkers;
        result.meanRise += (end.y - walks[i].start.y) / kWalkers;
        if (end.y < walks[i].start.y - 0.5f) ++result.sunk;
    }
    return result;
}

WalkResult WalkBullet(const std::vector<SceneBox>& boxes, const std::vector<Walk>& walks) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);

    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    for (const SceneBox& b : boxes) {
        shapes.push_back(
            std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shapes.back().get());
        object->setWorldTransform(
            btTransform(btQuaternion(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w),
                        btVector3(b.position.x, b.position.y, b.position.z)));
        world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.push_back(std::move(object));
    }
    // The same capsule: radius 0.5, 2 m tall, steps of 0.3, slopes up to 45 degrees.
    btCapsuleShape capsule(0.5f, 1.0f);
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
    for (const Walk& walk : walks) {
        auto ghost = std::make_unique<btPairCachingGhostObject>();
        ghost->setWorldTransform(
            btTransform(btQuaternion::getIdentity(),
                        btVector3(walk.start.x, walk.start.y + 1.0f, walk.start.z)));
        ghost->setCollisionShape(&capsule);
        ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        world.addCollisionObject(ghost.get(), btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter |
                                     btBroadphaseProxy::DefaultFilter |
                                     btBroadphaseProxy::CharacterFilter);
        auto controller = std::make_unique<btKinematicCharacterController>(
            ghost.get(), &capsule, 0.3f, btVector3(0, 1, 0));
        controller->setGravity(btVector3(0, -kGravity, 0));
        controller->setMaxSlope(45 * math::kDeg2Rad);
        ghosts.push_back(std::move(ghost));
        controllers.push_back(std::move(controller));
    }
    const auto begin = std::chrono::steady_clock::now();
    for (int step = 0; step < kSteps; ++step) {
        for (std::size_t i = 0; i < controllers.size(); ++i) {
            const Vec3 d = walks[i].direction * (kSpeed * kStep);
            controllers[i]->setWalkDirection(btVector3(d.x, d.y, d.z));
            controllers[i]->updateAction(&world, kStep);
        }
    }
    WalkResult result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    for (std::size_t i = 0; i < ghosts.size(); ++i) {
        const btVector3 end = ghosts[i]->getWorldTransform().getOrigin();
        result.meanTravel += math::Distance(Vec3{end.x(), 0, end.z()}, walks[i].start) / kWalkers;
        const float rise = end.y() - kBulletRestHeight - walks[i].start.y;
        result.meanRise += rise / kWalkers;
        if (rise < -0.5f) ++result.sunk;
    }
    for (auto& ghost : ghosts)
        world.removeCollisionObject(ghost.get());
    for (auto& object : statics)
        world.removeCollisionObject(object.get());
    return result;
}

constexpr double kMoves = double(kWalkers) * kSteps;

template <WalkResult (*Run)(const std::vector<SceneBox>&, const std::vector<Walk>&)>
void BM_Walk(benchmark::State& state) {
    const std::vector<SceneBox> boxes = DefaultSceneBoxes();
    const std::vector<Walk> walks = Walks();
    WalkResult last;
    for (auto _ : state) {
        last = Run(boxes, walks);
        state.SetIterationTime(last.seconds);
    }
    state.counters["us_per_move"] = last.seconds / kMoves * 1e6;
    state.counters["mean_travel_m"] = last.meanTravel;
    state.counters["mean_rise_m"] = last.meanRise;
    state.counters["sunk"] = last.sunk;
    state.counters["boxes"] = static_cast<double>(boxes.size());
}

/// Prints the benchmarks as usual and, at the end, the ratio of the two walks' medians.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.counters.at("us_per_move").value;
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto velt = medians_.find("BM_Walk<WalkVelt>");
        const auto bullet = medians_.find("BM_Walk<WalkBullet>");
        if (velt == medians_.end() || bullet == medians_.end()) return;
        std::printf(
            "CharacterControllerVelt %.2f us per Move, btKinematicCharacterController "
            "%.2f us per step, ratio %.2f\n",
            velt->second, bullet->second, velt->second / bullet->second);
    }

  private:
    std::map<std::string, double> medians_;
};

BENCHMARK_TEMPLATE(BM_Walk, WalkVelt)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Walk, WalkBullet)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace survival

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    survival::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
