/*
 * Runs the client window from loading content to leaving the network. RunClient opens the window,
 * builds the world with its input, UI and audio, then enters a world scene directly or goes
 * through the splash and lobby; both ways end in EnterWorld, which attaches the network. The main
 * loop then passes each frame from window events through input, world tick, 3D rendering and UI
 * drawing to the screen. With a screenshot path set, the same loop runs fixed steps, writes the
 * picture and ends.
 */
#include "apps/survival/client/client_app.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "apps/survival/client/client_network.h"
#include "apps/survival/client/collider_placeholders.h"
#include "apps/survival/client/free_camera.h"
#include "engine/anim/register_anim_components.h"
#include "engine/app/application.h"
#include "engine/app/data_folder.h"
#include "engine/app/scene_manager.h"
#include "engine/audio/audio.h"
#include "engine/audio/register_audio_components.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"
#include "engine/input/touch_controls.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/mesh_renderer.h"
#include "engine/presentation/register_presentation_components.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/ui_drawer.h"
#include "engine/render/window.h"
#include "engine/ui/register_ui_components.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/visible_text.h"
#include "game/player/player_movement_debug.h"
#include "game/ui/camera_ride.h"
#include "game/ui/lobby_layout.h"
#include "game/ui/splash_loading.h"
#ifdef SURVIVAL_CLIENT_OPENAL
#include "engine/audio/openal_device.h"
#endif

namespace survival {

namespace {

constexpr const char* kSplashScene = "Splash";

// Content handed in is used as it is, and `registerComponents` is then not called. Otherwise the
// registry is filled before loading, because it is moved into the load and can take no more types
// afterwards.
std::shared_ptr<const Content> LoadContent(const ClientOptions& options) {
    if (options.content) return options.content;
    ComponentRegistry registry;
    RegisterPresentationComponents(registry);
    RegisterAnimComponents(registry);
    RegisterAudioComponents(registry);
    RegisterUiComponents(registry);
    if (options.registerComponents) options.registerComponents(registry);
    return Content::Load(options.contentDir, std::move(registry));
}

/// F12: the picture as PNG and the words on screen beside it, in the data folder's
/// "screenshots" (players share them; tests read them).
void SaveScreenshotOnRequest(World& world, Vec2 size, int& taken) {
    // The data folder is read at the moment of the request, since entering a world scene may have
    // set it after start-up.
    const auto folder = world.Registry<app::Application>().dataFolder / "screenshots";
    std::error_code error;
    // An error here is not reported; it shows when the picture cannot be written. The number is
    // used up even then, so the next attempt gets a new name.
    std::filesystem::create_directories(folder, error);
    const auto file = folder / ("screenshot-" + std::to_string(++taken) + ".png");
    if (!SaveScreenshot(file, int(size.x), int(size.y))) return;
    // A copy, because replace_extension changes the path in place and the log line still needs the
    // PNG's name.
    auto words = file;
    {
        std::ofstream out(words.replace_extension(".txt"));
        for (const std::string& text : VisibleTexts(world))
            out << text << "\n";
    }  // written out before anyone hears of it
    log::Info("screenshot saved: " + file.string());
}

/// What a world scene needs once its objects exist: the camera placed over it, the game's
/// displays, the network and the login screen (behind which the camera drifts).
bool EnterWorld(World& world, const ClientOptions& options, GameObject& freeCamera) {
    // The order matters: `onWorldReady` may still add objects before AttachNetwork looks for the
    // session and starts it. Through the lobby this can run again for a later world scene with the
    // same camera, hence the check for an existing CameraRide.
    FrameScene(world, freeCamera.transform());
    if (options.account.empty() && !freeCamera.GetComponent<CameraRide>())
        freeCamera.AddComponent<CameraRide>();
    if (options.onWorldReady) options.onWorldReady(world);
    PlayerMovementDebug::Install(world);
    return AttachNetwork(world, options);
}

/// Splash, then lobby, then the world scene the lobby loads; each scene's screens are built
/// when it has loaded.
bool StartAtSplash(World& world, const ClientOptions& options, GameObject& freeCamera,
                   app::QuitFlag& quit) {
    // Screenshots taken in the lobby go where the world's will.
    std::string error;
    // A failure is passed over here, as the splash and lobby can be shown without the folder;
    // AttachNetwork prepares it again and fails if it still cannot.
    if (const auto folder = app::PrepareDataFolder(options.dataDir.string(), error))
        world.Registry<app::Application>().dataFolder = *folder;
    auto& scenes = *world.GetSystem<app::SceneManager>();
    // Without this the camera would go with the splash when the next scene replaces it.
    scenes.DontDestroyOnLoad(freeCamera);
    Ref<GameObject> camera = &freeCamera;
    // Added before the splash is loaded, so that the splash reaches it too. A scene that is
    // neither splash nor lobby counts as a world scene.
    scenes.onSceneLoaded.AddListener(
        [&world, &options, &quit, camera](const SceneDescription& scene) {
            if (scene.name == kSplashScene) return BuildSplash(world);
            if (scene.name == SplashLoading::k_LobbyScene)
                return BuildLobby(world, options.locations);
            // The options name the scene configured at start, but the lobby may have chosen
            // another; the copy lets later messages name the one really loaded.
            ClientOptions entered = options;
            entered.scene = scene.name;
            GameObject* view = camera.Get();
            // A listener has no result to return, so failure is passed on through the quit flag,
            // which the main loop checks before its next frame.
            if (!view || !EnterWorld(world, entered, *view)) quit.Request();
        });
    return scenes.LoadScene(kSplashScene);
}

}  // namespace

int RunClient(const ClientOptions& options) {
    std::shared_ptr<const Content> content;
    try {
        content = LoadContent(options);
    } catch (const ContentError& e) {
        log::Error(e.what());
        return 1;
    }
    // May be null with the front end, where the lobby picks the scene. Without it the check below
    // guarantees a scene, which the error handler further down relies on for the file name.
    const SceneDescription* scene = content->FindScene(options.scene);
    if (!options.frontEnd && !scene) {
        log::Error("scene " + options.scene + " not found");
        return 1;
    }

    WindowSettings settings;
    settings.title = options.mode == ClientMode::Host ? "survival (host)" : "survival";
    settings.width = options.width;
    settings.height = options.height;
    // Captures do not wait for the display, since their time step is fixed anyway.
    settings.vsync = options.vsync && options.screenshot.empty();
    auto window = Window::Open(settings);
    if (!window) return 1;
    log::Info("renderer: " + window->rendererName());

    World world(content);
    // Loaded as the active scene, so that the session finds its networked objects (a host
    // spawns them, a remote client drops its own copies for the server's).
    auto& scenes = world.AddSystem<app::SceneManager>(world);
    if (!options.frontEnd) {
        try {
            if (!scenes.LoadScene(options.scene)) return 1;
        } catch (const ContentError& e) {
            log::Error(ContentError(e).InFile(scene->file).what());
            return 1;
        }
    }

    auto input = std::make_shared<SdlInput>(window->sdl());
    if (options.touch || input->touchSupported()) {
        // Touch controls wrap the SDL input instead of replacing it, so the event loop keeps
        // feeding `input` in both cases. The mouse acts as a finger only when the option asks, not
        // merely because a touch screen was found.
        auto touch = std::make_shared<TouchControls>(input, Input::Of(world).bindings());
        touch->mouseAsFinger = options.touch;
        touch->SetScreenSize(window->size());
        Input::Of(world).SetBackend(touch);
    } else {
        Input::Of(world).SetBackend(input);
    }
    UiSystem& ui = UiSystem::Install(world);
    ui.SetReadsInput(true);
    ui.SetScreenSize(window->size());
    Audio::Install(world);
#ifdef SURVIVAL_CLIENT_OPENAL
    // Captures open no sound device, and a device that fails to open does not stop the client.
    if (options.screenshot.empty())
        if (auto device = OpenAlDevice::Open()) Audio::Of(world).SetDevice(std::move(device));
#endif

    // The free camera draws only while no other camera is enabled.
    GameObject& freeCamera = world.CreateObject("Free Camera");
    auto& freeView = freeCamera.AddComponent<Camera>();
    freeView.depth = -1000;
    freeCamera.AddComponent<FreeCamera>();

    app::QuitFlag quit;
    // Lets code that has only the world ask the main loop to end.
    world.Registry<app::Application>().quitFlag = &quit;
    if (options.frontEnd) {
        if (!StartAtSplash(world, options, freeCamera, quit)) return 1;
    } else if (!EnterWorld(world, options, freeCamera)) {
        return 1;
    }

    // Shared by the renderer and the UI drawer, and so declared before them. All three come after
    // the window and are therefore destroyed while it still exists.
    TextureCache textures(content->root());
    Renderer renderer(textures);
    renderer.AddSource(ColliderPlaceholders());
    UiDrawer drawer(textures);

    const bool capturing = !options.screenshot.empty();
    // At least one frame is drawn, even for a count of 0 or less.
    const int frames = std::max(1, options.frames);
    // Screenshots step fixed frames so the picture does not depend on the machine's speed.
    constexpr float kCaptureStep = 1.0f / 60.0f;
    auto last = std::chrono::steady_clock::now();
    // A window closed before its screenshot was taken has failed.
    int code = capturing ? 1 : 0;
    int screenshots = 0;
    // Counts from 1, so with `frames` at 3 the picture is taken in the third pass, after three
    // ticks of 1/60 second.
    for (int frame = 1;; ++frame) {
        if (!window->PollEvents([&](const SDL_Event& e) { input->Handle(e); })) break;
        if (quit.requested()) break;
        const auto now = std::chrono::steady_clock::now();
        const float dt =
            capturing ? kCaptureStep : std::chrono::duration<float>(now - last).count();
        last = now;

        // Comes after the window's events and before `onFrame` and the tick, so that scripted
        // input is added to this frame's state and the world sees both.
        Input::Of(world).BeginFrame(dt);
        if (options.onFrame) options.onFrame(world);
        ui.SetScreenSize(window->size());
        world.Tick(dt);

        // Chosen after the tick, which may have added or removed a player's camera. The free
        // camera's control is enabled only while its own view is shown, so it does not react to
        // input meant for the player.
        Camera* camera = Camera::Main(world);
        if (FreeCamera* control = freeCamera.GetComponent<FreeCamera>())
            control->SetEnabled(camera == &freeView);
        if (camera)
            Audio::Of(world).device().SetListener(camera->transform().position(),
                                                  camera->transform().rotation());
        // The scene is drawn first and the UI over it. Layout runs in between, so that the drawer
        // uses positions that match this frame's tick.
        renderer.Render(world, camera, window->size());
        ui.Layout();
        const Input& in = Input::Of(world);
        drawer.SetPointer(in.mousePosition(), in.GetMouseButton(0), in.GetMouseButton(1),
                          in.GetMouseButton(2), in.mouseScrollDelta().y);
        drawer.BeginFrame(window->size(), dt);
        drawer.DrawWorld(world, world.time().time());
        drawer.EndFrame();
        // Known only once the overlay has been drawn, so it takes effect on the UI's input in the
        // next frame.
        ui.SetDebugOverlayHot(drawer.overlayHot());

        // Both kinds of screenshot are taken when the UI is complete and before the frame is
        // presented, so the picture holds scene and UI together.
        if (Input::Of(world).GetKeyDown(KeyCode::F12))
            SaveScreenshotOnRequest(world, window->size(), screenshots);
        if (capturing && frame >= frames) {
            code = SaveScreenshot(options.screenshot, window->width(), window->height()) ? 0 : 1;
            break;
        }
        window->Present();
    }
    // Runs while the session is still up, so the callback can look at the networked state before
    // it is taken down.
    if (options.onExit) options.onExit(world);
    DetachNetwork(world);
    return code;
}

}  // namespace survival
