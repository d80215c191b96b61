/*
 * Runs the dedicated server from start to exit code. Setup goes from data folder to content,
 * world, scene and options, and the first failure returns 1 before the network opens. The frame
 * loop then runs until the quit flag is raised, after which the server is stopped, the world ticks
 * once more, and a failed save turns the exit code into 1.
 */
#include "apps/survival/server_mode.h"

#include "apps/survival/game_world.h"
#include "engine/app/application.h"
#include "engine/app/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/enet_transport.h"
#include "engine/net/network_server.h"
#include "game/monsters/monster.h"
#include "game/session/session_manager.h"

namespace survival {

int RunServer(const Options& options, const app::QuitFlag& quit) {
    std::string error;
    const auto dataFolder = app::PrepareDataFolder(options.dataFolder, error);
    if (!dataFolder) {
        log::Error(error);
        return 1;
    }
    const auto content = LoadContentOrLog(options);
    if (!content) return 1;

    World world(content);
    auto& application = world.Registry<app::Application>();
    application.dataFolder = *dataFolder;
    // The application wants a mutable pointer, hence the cast. The world keeps this address, so
    // the caller's flag has to outlive it.
    application.quitFlag = const_cast<app::QuitFlag*>(&quit);
    SessionManager* manager = LoadGameScene(world, options);
    if (!manager) return 1;
    if (options.saveInterval > 0) manager->saveInterval = options.saveInterval;
    ApplyRoundOptions(world, options);
    // Must follow the scene load; it reaches only monsters that exist at this moment.
    if (options.noMonsters)
        for (Monster* monster : world.FindObjectsOfType<Monster>())
            monster->SetEnabled(false);
    EnetServerSettings settings;
    settings.port = static_cast<uint16_t>(options.port);
    settings.maxConnections = static_cast<std::size_t>(options.maxConnections);
    if (!manager->StartServer(std::make_unique<EnetServerTransport>(settings))) return 1;
    // The same limit goes to the transport above and to the server here. server() is used only
    // after StartServer has succeeded.
    manager->server()->maxConnections = static_cast<std::size_t>(options.maxConnections);
    manager->server()->maxConnectionsPerHost = static_cast<std::size_t>(options.maxPerAddress);
    manager->server()->loginTimeout = options.loginTimeout;

    log::Info("server started on port " + std::to_string(options.port) + ", data folder " +
              dataFolder->string() + ", scene " + options.scene);
    app::RunFrames(world, world.time().fixedDeltaTime(), [&] { return !quit.requested(); });
    // The result is kept while the extra tick runs, so even after a failed save the last messages
    // go out before the error is reported.
    const bool saved = manager->StopServer();
    world.Tick(world.time().fixedDeltaTime());  // sends the last messages
    if (!saved) {
        log::Error("server stopped, but not everything could be saved");
        return 1;
    }
    log::Info("server stopped");
    return 0;
}

}  // namespace survival
