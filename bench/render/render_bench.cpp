// Frames per second of the client's renderer on the default world at 1280 x 720, against a
// baseline frame that only clears and presents. Needs a display: run it under xvfb-run.
//   bench_render [--screenshot=FILE] [benchmark flags]

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstring>
#include <iostream>

#include "apps/survival/client/collider_placeholders.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_components.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/register_presentation_components.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/ui_drawer.h"
#include "engine/render/window.h"

namespace survival {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

/// The default world's scene objects, without the game's templates.
std::shared_ptr<Content> WorldScene() {
    ComponentRegistry registry;
    RegisterPresentationComponents(registry);
    RegisterPhysicsComponents(registry);
    auto content = std::make_shared<Content>(registry);
    const auto file = std::filesystem::path(SURVIVAL_CONTENT_DIR) / "scenes" / "World.json";
    SceneDescription scene;
    scene.name = "World";
    scene.file = file.string();
    LayerTable layers;
    for (int i = 3; i < 32; ++i)
        layers.SetName(i, "Layer" + std::to_string(i));
    layers.SetName(4, "Water");
    const Json json = ReadJsonFile(file);
    for (std::size_t i = 0; i < json["objects"].size(); ++i) {
        try {
            // The content's own registry: the parsed nodes point into it and outlive this call.
            scene.objects.push_back(ObjectTemplate::ParseNode(json["objects"][i], "objects",
                                                              content->components(), layers));
        } catch (const ContentError& e) {
            log::Warning(std::string("skipped: ") + e.what());
        }
    }
    content->AddScene(std::move(scene));
    return content;
}

struct Stage {
    Stage() {
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.resizable = false;
        settings.vsync = false;
        window = Window::Open(settings);
        if (!window) return;
        content = WorldScene();
        world = std::make_unique<World>(content);
        // Objects made from the game's templates are left out; the scene geometry stays.
        for (const auto& node : content->FindScene("World")->objects) {
            try {
                Instantiate(*world, node, nullptr);
            } catch (const ContentError& e) {
                log::Warning(std::string("skipped: ") + e.what());
            }
        }
        GameObject& eye = world->CreateObject("Eye");
        camera = &eye.AddComponent<Camera>();
        FrameScene(*world, eye.transform());
        world->Tick(0.02f);
        textures = std::make_unique<TextureCache>(SURVIVAL_CONTENT_DIR);
        renderer = std::make_unique<Renderer>(*textures);
        renderer->AddSource(ColliderPlaceholders());
    }
    void Frame(bool scene) {
        if (scene) {
            renderer->Render(*world, camera, window->size());
        } else {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glFinish();
    }

    std::unique_ptr<Window> window;
    std::shared_ptr<Content> content;
    std::unique_ptr<World> world;
    Camera* camera = nullptr;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<Renderer> renderer;
};

// Seconds per baseline frame, measured first in the same run.
double baselineFrame = 0;

Stage& TheStage() {
    static Stage stage;
    return stage;
}

void Frames(benchmark::State& state, bool scene) {
    Stage& stage = TheStage();
    if (!stage.window) {
        state.SkipWithError("no display");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        stage.Frame(scene);
        stage.window->Present();
    }
    const double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (!scene) baselineFrame = perFrame;
    if (scene && baselineFrame > 0) state.counters["xBaseline"] = perFrame / baselineFrame;
    if (scene) {
        state.counters["drawCalls"] = stage.renderer->stats().drawCalls;
        state.counters["triangles"] = stage.renderer->stats().triangles;
    }
}

void BM_ClearAndPresent(benchmark::State& state) {
    Frames(state, false);
}
void BM_DefaultWorld1280x720(benchmark::State& state) {
    Frames(state, true);
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_DefaultWorld1280x720)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace
}  // namespace survival

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
            survival::Stage& stage = survival::TheStage();
            if (!stage.window) return 1;
            stage.Frame(true);
            return survival::SaveScreenshot(argv[i] + 13, survival::kWidth, survival::kHeight) ? 0
                                                                                               : 1;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
