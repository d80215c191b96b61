// Frames per second of the client's renderer on the default world at 1280 x 720, against a
// baseline frame that only clears and presents; and the same world with 50 characters walking
// on it, drawn as animated models and as boxes in the same run. Needs a display: run it under
// xvfb-run.
//   bench_render [--screenshot=FILE] [benchmark flags]

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstring>
#include <iostream>

#include "apps/survival/client/collider_placeholders.h"
#include "engine/anim/animation_controller.h"
#include "engine/anim/animator.h"
#include "engine/anim/register_anim_components.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_components.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/mesh_renderer.h"
#include "engine/presentation/model_renderer.h"
#include "engine/presentation/register_presentation_components.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/ui_drawer.h"
#include "engine/render/window.h"

namespace survival {
namespace {

// Draws the default world and fifty characters with the client's renderer and times whole frames,
// from the draw calls to the present. All benchmarks share one lazily built stage that owns the
// window, world and renderer, and switch its characters and camera before their clocks start. Two
// globals carry the baseline and box frame times from earlier benchmarks to later ones, so the
// order of registration matters. With the screenshot flag a single frame is drawn and saved
// instead.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

/// The default world's scene objects, without the game's templates.
std::shared_ptr<Content> WorldScene() {
    ComponentRegistry registry;
    RegisterPresentationComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterAnimComponents(registry);
    auto content = std::make_shared<Content>(registry);
    const auto file = std::filesystem::path(SURVIVAL_CONTENT_DIR) / "scenes" / "World.json";
    SceneDescription scene;
    scene.name = "World";
    scene.file = file.string();
    LayerTable layers;
    for (int i = 3; i < 32; ++i)
        layers.SetName(i, "Layer" + std::to_string(i));
    // Must follow the loop, which would otherwise overwrite the name with Layer4.
    layers.SetName(4, "Water");
    // A failure to read either file is not caught here; the catch below covers parsing the nodes
    // alone.
    Json json = ReadJsonFile(file);
    // The terrain is a template of scenery only: it is drawn here too.
    json["objects"].push_back(ReadJsonFile(std::filesystem::path(SURVIVAL_CONTENT_DIR) /
                                           "templates" / "world" / "Terrain.json"));
    // Each node has its own try, so one that can't be parsed costs a warning and the rest still
    // load.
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
    // The window comes first because the renderer needs its GL context. If it can't be opened the
    // constructor stops there, leaving the other pointers null, so callers must test window before
    // using the stage.
    Stage() {
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.resizable = false;
        // With vsync on, the display's refresh rate would cap the result.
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
        // Fifty characters in ranks before the spawn, each a walking model with a box as its
        // stand-in.
        for (int i = 0; i < 50; ++i) {
            GameObject& body = world->CreateObject("Character" + std::to_string(i));
            // Ten to a rank, 2 apart, with ranks 2.5 apart. Character 37 has i % 10 = 7 and i / 10
            // = 3, so it stands at x = 5, z = 11.5.
            body.transform().SetPosition({float(i % 10) * 2 - 9, 0, float(i / 10) * 2.5f + 4});
            // Spreads the headings without random numbers: character 10 gets 370 % 360 = 10
            // degrees.
            body.transform().SetRotation(math::Euler(0, float(i * 37 % 360), 0));
            auto& box = body.AddComponent<MeshRenderer>();
            // A centre at 0.9 with a height of 1.8 puts the bottom of the box at the character's
            // feet.
            box.shape.center = {0, 0.9f, 0};
            box.shape.size = {0.5f, 1.8f, 0.3f};
            box.material.color = {0.7f, 0.3f, 0.25f, 1};
            auto& model = body.AddComponent<ModelRenderer>();
            model.model = i % 2 ? "models/HumanoidArcher.glb" : "models/HumanoidWarrior.glb";
            body.AddComponent<Animator>();
            AnimationMotion walk;
            walk.clip = "Walk";
            body.AddComponent<AnimationController>().motions = {walk};
            characters.push_back(&model);
        }
        GameObject& eye = world->CreateObject("Eye");
        camera = &eye.AddComponent<Camera>();
        FrameScene(*world, eye.transform());
        // The framed view is kept as a position and a point ahead of it, so Show can restore it
        // after moving the camera to the characters.
        sceneView = eye.transform().position();
        sceneTarget = sceneView + eye.transform().forward();
        // Frame and Frames make no Tick call of their own, so this is the one step the world gets
        // from the stage.
        world->Tick(0.02f);
        textures = std::make_unique<TextureCache>(SURVIVAL_CONTENT_DIR);
        renderer = std::make_unique<Renderer>(*textures);
        renderer->AddSource(ColliderPlaceholders());
    }
    /// Characters off (the default world alone), as boxes, or as animated models.
    enum class Cast { None, Boxes, Models };
    // The box is switched off only for None, so in Models mode both components are enabled. The
    // camera moves as well: the characters stand at z 4 to 14 and are seen from z = -8, which is
    // why their frames compare with each other rather than with the world alone.
    void Show(Cast cast) {
        for (ModelRenderer* model : characters) {
            model->SetEnabled(cast == Cast::Models);
            model->GetComponent<MeshRenderer>()->SetEnabled(cast != Cast::None);
        }
        Transform& eye = camera->transform();
        if (cast == Cast::None) {
            eye.SetPosition(sceneView);
            eye.LookAt(sceneTarget);
        } else {
            eye.SetPosition({0, 5, -8});
            eye.LookAt({0, 1, 8});
        }
    }
    // Draws without presenting; Frames calls Present itself, and main saves its screenshot with no
    // Present in between.
    void Frame(bool scene) {
        if (scene) {
            renderer->Render(*world, camera, window->size());
        } else {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        // GL queues its work, so without waiting here the clock could stop before the drawing is
        // done.
        glFinish();
    }

    // Members are destroyed in reverse order, so the window outlasts the renderer and textures
    // that use its context, and the textures outlast the renderer built on them.
    std::unique_ptr<Window> window;
    std::shared_ptr<Content> content;
    std::unique_ptr<World> world;
    Camera* camera = nullptr;
    std::vector<ModelRenderer*> characters;
    Vec3 sceneView{0, 0, 0}, sceneTarget{0, 0, 1};
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<Renderer> renderer;
};

// Seconds per baseline frame, measured first in the same run.
double baselineFrame = 0;

// The stage is made on first use, so the cost of loading falls before the first benchmark's clock
// starts.
Stage& TheStage() {
    static Stage stage;
    return stage;
}

// Seconds per frame of the characters drawn as boxes, for the models' ratio.
double boxesFrame = 0;

// The shared body of the benchmarks. The library may call it several times with growing iteration
// counts; each call overwrites the stored frame time, so the last and longest run is the one later
// benchmarks divide by.
void Frames(benchmark::State& state, bool scene, Stage::Cast cast = Stage::Cast::None) {
    Stage& stage = TheStage();
    if (!stage.window) {
        state.SkipWithError("no display");
        return;
    }
    stage.Show(cast);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        stage.Frame(scene);
        stage.window->Present();
    }
    // Timed by hand because the ratios need the value inside this function. The minimum of one
    // iteration guards the division; 2 s over 400 frames gives 0.005.
    const double perFrame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (!scene) baselineFrame = perFrame;
    // Left out when the baseline was filtered away and is still 0. A frame of 4 ms over a baseline
    // of 1 ms reports 4.
    if (scene && baselineFrame > 0) state.counters["xBaseline"] = perFrame / baselineFrame;
    if (cast == Stage::Cast::Boxes) boxesFrame = perFrame;
    if (cast == Stage::Cast::Models && boxesFrame > 0)
        state.counters["xBoxes"] = perFrame / boxesFrame;
    // Clear-only frames never reach the renderer, so its counts would not describe them.
    if (scene) {
        state.counters["drawCalls"] = stage.renderer->stats().drawCalls;
        state.counters["triangles"] = stage.renderer->stats().triangles;
        state.counters["skinned"] = stage.renderer->stats().skinnedModels;
    }
}

void BM_ClearAndPresent(benchmark::State& state) {
    Frames(state, false);
}
void BM_DefaultWorld1280x720(benchmark::State& state) {
    Frames(state, true);
}
void BM_FiftyCharactersAsBoxes(benchmark::State& state) {
    Frames(state, true, Stage::Cast::Boxes);
}
void BM_FiftyAnimatedCharacters(benchmark::State& state) {
    Frames(state, true, Stage::Cast::Models);
}
// Benchmarks run in this order: the baseline must precede the scenes, and the boxes the models,
// for the ratios to appear. Real time is used because waiting for the GPU takes little CPU time.
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_DefaultWorld1280x720)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_FiftyCharactersAsBoxes)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_FiftyAnimatedCharacters)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace
}  // namespace survival

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments, and no benchmark runs. The prefix
    // is 13 characters long, so argv[i] + 13 is the file name. The exit code is 1 if there is no
    // display or the save fails.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0) {
            survival::Stage& stage = survival::TheStage();
            if (!stage.window) return 1;
            stage.Show(survival::Stage::Cast::Models);
            stage.Frame(true);
            return survival::SaveScreenshot(argv[i] + 13, survival::kWidth, survival::kHeight) ? 0
                                                                                               : 1;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
