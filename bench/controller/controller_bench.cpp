// 100 capsule controllers walking through the default scene for 10 s of 0.02 s steps, and the
// same walks with Bullet's kinematic character controller in the same run: once all together (a
// crowd whose capsules meet) and once each capsule alone among the scene's boxes. Reports the
// cost per move of each and their ratio (machines here are noisy; only the ratio travels).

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
// Both capsules: radius 0.5, 2 m from end to end, centred 1 m above the feet.
constexpr float kCapsuleHalfHeight = 1.0f;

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

    void Add(const Walk& walk, const Vec3& endFeet) {
        meanTravel += math::Distance(Vec3{endFeet.x, 0, endFeet.z}, walk.start) / kWalkers;
        const float rise = endFeet.y - walk.start.y;
        meanRise += rise / kWalkers;
        if (rise < -0.5f) ++sunk;
    }
};

/// How the walkers meet: all at once in one world, or each alone among the boxes.
enum class Company { Crowd, Alone };

using Clock = std::chrono::steady_clock;

/// Calls `walk` with the groups of walker indices that walk together.
template <class F>
void WalkGroups(std::size_t walkers, Company company, F walk) {
    std::vector<std::size_t> group;
    for (std::size_t i = 0; i < walkers; ++i) {
        if (company == Company::Alone) group.clear();
        group.push_back(i);
        if (company == Company::Alone) walk(group);
    }
    if (company == Company::Crowd) walk(group);
}

WalkResult WalkVelt(const std::vector<SceneBox>& boxes, const std::vector<Walk>& walks,
                    Company company) {
    World world;
    PhysicsWorld::Of(world);
    for (const SceneBox& b : boxes) {
        GameObject& object = world.CreateObject("Box");
        object.transform().SetPositionAndRotation(b.position, b.rotation);
        object.AddComponent<BoxCollider>().size = b.size;
        object.GetComponent<BoxCollider>()->Refresh();
    }
    auto spawn = [&world](const Walk& walk) -> CharacterControllerVelt& {
        GameObject& object = world.CreateUnconstructedObject("Player", nullptr);
        object.transform().SetPosition(walk.start);
        object.AddComponent<CapsuleCollider>();
        object.AddComponent<Rigidbody>();
        auto& controller = object.AddComponent<CharacterControllerVelt>();
        controller.center = {0, 1.08f, 0};
        world.FinishConstruction(object);
        controller.SetPosition(walk.start, true);
        return controller;
    };
    // Walks `group` (indices into walks) together for the whole walk; returns the seconds spent
    // in Move.
    auto walkTogether = [&](const std::vector<std::size_t>& group, WalkResult& result) {
        std::vector<CharacterControllerVelt*> controllers;
        for (std::size_t i : group)
            controllers.push_back(&spawn(walks[i]));
        std::vector<float> fall(group.size(), 0);
        const auto begin = Clock::now();
        for (int step = 0; step < kSteps; ++step) {
            for (std::size_t k = 0; k < controllers.size(); ++k) {
                CharacterControllerVelt& c = *controllers[k];
                fall[k] = c.isGrounded() ? 0 : std::max(fall[k] - kGravity * kStep, -50.0f);
                c.Move(walks[group[k]].direction * (kSpeed * kStep) + Vec3{0, fall[k] * kStep, 0});
            }
        }
        result.seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        for (std::size_t k = 0; k < controllers.size(); ++k) {
            result.Add(walks[group[k]], controllers[k]->transform().position());
            world.Destroy(controllers[k]->gameObject());
        }
        world.Tick(0);  // the walkers leave before the next group
    };
    WalkResult result;
    WalkGroups(walks.size(), company, [&](const auto& group) { walkTogether(group, result); });
    return result;
}

WalkResult WalkBullet(const std::vector<SceneBox>& boxes, const std::vector<Walk>& walks,
                      Company company) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    // Sweeps may end this far inside what they hit (0.04 by default): the capsule would rest
    // sunk into the floor by that much.
    world.getDispatchInfo().m_allowedCcdPenetration = 0.001f;

    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    for (const SceneBox& b : boxes) {
        shapes.push_back(
            std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
        // Exact boxes, as the physics world builds them.
        shapes.back()->setMargin(0);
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
    btCapsuleShape capsule(0.5f, 2 * (kCapsuleHalfHeight - 0.5f));
    auto walkTogether = [&](const std::vector<std::size_t>& group, WalkResult& result) {
        std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
        std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
        for (std::size_t i : group) {
            const Vec3 start = walks[i].start;
            const btTransform upright(btQuaternion::getIdentity(),
                                      btVector3(start.x, start.y + kCapsuleHalfHeight, start.z));
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->setWorldTransform(upright);
            ghost->setCollisionShape(&capsule);
            ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            world.addCollisionObject(ghost.get(), btBroadphaseProxy::CharacterFilter,
                                     btBroadphaseProxy::StaticFilter |
                                         btBroadphaseProxy::DefaultFilter |
                                         btBroadphaseProxy::CharacterFilter);
            auto controller = std::make_unique<btKinematicCharacterController>(
                ghost.get(), &capsule, 0.3f, btVector3(0, 1, 0));
            // The controller is made with z up and turns its ghost when given y: the capsule
            // would lie on its side, 0.5 m lower than standing and under the low beam.
            ghost->setWorldTransform(upright);
            controller->setGravity(btVector3(0, -kGravity, 0));
            controller->setMaxSlope(45 * math::kDeg2Rad);
            ghosts.push_back(std::move(ghost));
            controllers.push_back(std::move(controller));
        }
        const auto begin = Clock::now();
        for (int step = 0; step < kSteps; ++step) {
            for (std::size_t k = 0; k < controllers.size(); ++k) {
                const Vec3 d = walks[group[k]].direction * (kSpeed * kStep);
                controllers[k]->setWalkDirection(btVector3(d.x, d.y, d.z));
                controllers[k]->updateAction(&world, kStep);
            }
        }
        result.seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        for (std::size_t k = 0; k < ghosts.size(); ++k) {
            const btVector3 end = ghosts[k]->getWorldTransform().getOrigin();
            result.Add(walks[group[k]], {end.x(), end.y() - kCapsuleHalfHeight, end.z()});
            world.removeCollisionObject(ghosts[k].get());
        }
    };
    WalkResult result;
    WalkGroups(walks.size(), company, [&](const auto& group) { walkTogether(group, result); });
    for (auto& object : statics)
        world.removeCollisionObject(object.get());
    return result;
}

constexpr double kMoves = double(kWalkers) * kSteps;

using WalkFunction = WalkResult (*)(const std::vector<SceneBox>&, const std::vector<Walk>&,
                                    Company);

void BM_Walk(benchmark::State& state, WalkFunction run, Company company) {
    const std::vector<SceneBox> boxes = DefaultSceneBoxes();
    const std::vector<Walk> walks = Walks();
    WalkResult last;
    for (auto _ : state) {
        last = run(boxes, walks, company);
        state.SetIterationTime(last.seconds);
    }
    state.counters["us_per_move"] = last.seconds / kMoves * 1e6;
    state.counters["mean_travel_m"] = last.meanTravel;
    state.counters["mean_rise_m"] = last.meanRise;
    state.counters["sunk"] = last.sunk;
    state.counters["boxes"] = static_cast<double>(boxes.size());
}

/// Prints the benchmarks as usual and, at the end, per walk the two controllers' medians and
/// their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = {run.counters.at("us_per_move").value,
                                                        run.counters.at("mean_travel_m").value};
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* walk : {"Crowd", "Alone"}) {
            const auto velt = medians_.find(std::string(walk) + "/CharacterControllerVelt");
            const auto bullet =
                medians_.find(std::string(walk) + "/btKinematicCharacterController");
            if (velt == medians_.end() || bullet == medians_.end()) continue;
            std::printf(
                "%s: CharacterControllerVelt %.2f us per Move, btKinematicCharacterController "
                "%.2f us per step, ratio %.2f; mean travel %.2f m and %.2f m\n",
                walk, velt->second.first, bullet->second.first,
                velt->second.first / bullet->second.first, velt->second.second,
                bullet->second.second);
        }
    }

  private:
    std::map<std::string, std::pair<double, double>> medians_;
};

}  // namespace
}  // namespace survival

int main(int argc, char** argv) {
    using namespace survival;
    for (const auto& [walk, company] :
         {std::pair{"Crowd", Company::Crowd}, std::pair{"Alone", Company::Alone}}) {
        for (const auto& [name, run] :
             {std::pair<const char*, WalkFunction>{"CharacterControllerVelt", WalkVelt},
              std::pair<const char*, WalkFunction>{"btKinematicCharacterController", WalkBullet}}) {
            benchmark::RegisterBenchmark((std::string(walk) + "/" + name).c_str(), BM_Walk, run,
                                         company)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(5)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // The two controllers' repeats take turns, so that a spell of a slower machine falls on
    // both sides of the ratio, not on one.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
