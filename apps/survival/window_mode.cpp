#include "apps/survival/window_mode.h"

#include "apps/survival/client/client_app.h"
#include "apps/survival/game_world.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/physics/physics_world.h"

namespace survival {

int RunWindow(const Options& options, bool isClient) {
    ClientOptions window;
    window.mode = isClient ? ClientMode::Client : ClientMode::Host;
    window.connect = options.connect;
    window.port = static_cast<uint16_t>(options.port);
    window.scene = options.scene;
    window.content = LoadContentOrLog(options);
    if (!window.content) return 1;
    window.dataDir = options.dataFolder;
    window.screenshot = options.screenshot;
    window.frames = options.frames > 0 ? options.frames : 1;
    window.account = options.account;
    window.password = options.password;
    window.create = options.create;
    window.selectIndex = options.selectIndex;
    window.onWorldReady = [](World& world) {
        PhysicsWorld::Of(world);
        BuildNavMesh(world, NavMeshSettings{});
    };
    return RunClient(window);
}

}  // namespace survival
