#include "apps/survival/server_mode.h"

#include "apps/survival/components.h"
#include "engine/app/application.h"
#include "engine/app/data_folder.h"
#include "engine/app/scene_manager.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/net/enet_transport.h"
#include "engine/physics/physics_world.h"
#include "game/session/session_manager.h"

namespace survival {

int RunServer(const Options& options, const app::QuitFlag& quit) {
    std::string error;
    const auto dataFolder = app::PrepareDataFolder(options.dataFolder, error);
    if (!dataFolder) {
        log::Error(error);
        return 1;
    }
    std::shared_ptr<const Content> content;
    try {
        content = LoadGameContent(options.contentFolder);
    } catch (const ContentError& e) {
        log::Error(std::string("content: ") + e.what());
        return 1;
    }

    World world(content);
    auto& application = world.Registry<app::Application>();
    application.dataFolder = *dataFolder;
    application.quitFlag = const_cast<app::QuitFlag*>(&quit);
    PhysicsWorld::Of(world);
    auto& scenes = world.AddSystem<app::SceneManager>(world);
    scenes.onSceneLoaded.AddListener(
        [&](const SceneDescription&) { BuildNavMesh(world, NavMeshSettings{}); });
    if (!scenes.LoadScene(options.scene)) return 1;
    auto* manager = world.FindObjectOfType<SessionManager>();
    if (!manager) {
        log::Error("scene " + options.scene + " has no session manager");
        return 1;
    }
    EnetServerSettings settings;
    settings.port = static_cast<uint16_t>(options.port);
    if (!manager->StartServer(std::make_unique<EnetServerTransport>(settings))) return 1;

    log::Info("server started on port " + std::to_string(options.port) + ", data folder " +
              dataFolder->string() + ", scene " + options.scene);
    app::RunFrames(world, world.time().fixedDeltaTime(), [&] { return !quit.requested(); });
    manager->StopServer();
    world.Tick(world.time().fixedDeltaTime());  // sends the last messages
    log::Info("server stopped");
    return 0;
}

}  // namespace survival
