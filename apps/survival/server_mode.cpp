#include "apps/survival/server_mode.h"

#include "apps/survival/components.h"
#include "engine/app/data_folder.h"
#include "engine/app/scene_manager.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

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
        content = Content::Load(options.contentFolder, AllComponents());
    } catch (const ContentError& e) {
        log::Error(std::string("content: ") + e.what());
        return 1;
    }

    World world(content);
    auto& scenes = world.AddSystem<app::SceneManager>(world);
    if (!scenes.LoadScene(options.scene)) return 1;

    log::Info("server started on port " + std::to_string(options.port) + ", data folder " +
              dataFolder->string() + ", scene " + options.scene);
    app::RunFrames(world, world.time().fixedDeltaTime(), [&] { return !quit.requested(); });
    log::Info("server stopped");
    return 0;
}

}  // namespace survival
