// Cost of one frame of a world of 10,000 objects with 3 components each.

#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace survival {
namespace {

struct Spinner : Component {
    float degreesPerSecond = 90;
    void Update() override { transform().Rotate(vec3::up, degreesPerSecond * time().deltaTime()); }
};

struct Mover : Component {
    Vec3 velocity{0, 0, 1};
    void FixedUpdate() override {
        transform().SetLocalPosition(transform().localPosition() + velocity * time().deltaTime());
    }
};

struct Counter : Component {
    int frames = 0;
    void LateUpdate() override { ++frames; }
};

void BM_WorldFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    World world;
    for (int i = 0; i < objects; ++i) {
        GameObject& object = world.CreateObject("object");
        object.AddComponent<Spinner>();
        object.AddComponent<Mover>();
        object.AddComponent<Counter>();
    }
    world.Tick(0.02f);  // Start everything outside the measurement
    for (auto _ : state)
        world.Tick(0.02f);
    state.counters["objects"] = objects;
    state.counters["components"] = objects * 3;
}
BENCHMARK(BM_WorldFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Baseline measured in the same run: the same work as plain function calls over an array,
// so the figure above can be read as a ratio on a noisy machine.
void BM_PlainLoopBaseline(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    std::vector<Quat> rotations(objects, quat::identity);
    std::vector<Vec3> positions(objects, vec3::zero);
    std::vector<int> frames(objects, 0);
    for (auto _ : state) {
        for (int i = 0; i < objects; ++i) {
            rotations[i] = rotations[i] * math::AngleAxis(90 * 0.02f, vec3::up);
            positions[i] += Vec3(0, 0, 1) * 0.02f;
            ++frames[i];
        }
        benchmark::DoNotOptimize(frames.data());
    }
}
BENCHMARK(BM_PlainLoopBaseline)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace survival

BENCHMARK_MAIN();
