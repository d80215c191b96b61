#include "apps/survival/client/client_network.h"

#include <memory>

#include "engine/app/application.h"
#include "engine/app/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/enet_transport.h"
#include "game/session/login_authenticator.h"
#include "game/session/login_flow.h"
#include "game/session/session_manager.h"

namespace survival {

namespace {

/// Keeps the scripted login of the window alive as long as its world.
struct WindowLogin {
    std::unique_ptr<LoginFlow> flow;
};

}  // namespace

bool AttachNetwork(World& world, const ClientOptions& options) {
    auto* manager = world.FindObjectOfType<SessionManager>();
    auto* authenticator = world.FindObjectOfType<LoginAuthenticator>();
    if (!manager || !authenticator) {
        // A scene without the session objects (a test scene) is only shown.
        if (options.mode == ClientMode::Host || options.connect.empty()) {
            log::Info("the scene " + options.scene +
                      " has no session manager: showing it without a network");
            return true;
        }
        log::Error("the scene " + options.scene + " has no session manager");
        return false;
    }
    authenticator->loginAccount = options.account;
    authenticator->loginPassword = options.password;
    std::deque<LoginFlow::Step> steps;
    if (!options.create.empty()) {
        const auto create = LoginFlow::ParseCreate(options.create);
        if (!create) {
            log::Error("--create takes CLASSINDEX:NAME");
            return false;
        }
        steps.push_back(*create);
    }
    if (options.selectIndex >= 0)
        steps.push_back({LoginFlow::Step::Select, options.selectIndex, {}});
    world.Registry<WindowLogin>().flow = std::make_unique<LoginFlow>(*manager, std::move(steps));

    if (options.mode == ClientMode::Host) {
        std::string error;
        const auto folder = app::PrepareDataFolder(options.dataDir.string(), error);
        if (!folder) {
            log::Error(error);
            return false;
        }
        world.Registry<app::Application>().dataFolder = *folder;
        EnetServerSettings settings;
        settings.port = options.port;
        return manager->StartHost(std::make_unique<EnetServerTransport>(settings));
    }
    const auto address = ParseServerAddress(options.connect);
    if (!address) {
        log::Error("bad server address: " + options.connect);
        return false;
    }
    return manager->StartClient(
        std::make_unique<EnetClientTransport>(address->first, address->second));
}

void DetachNetwork(World& world) {
    if (auto* manager = world.FindObjectOfType<SessionManager>()) {
        manager->StopClient();
        manager->StopServer();
    }
    world.Registry<WindowLogin>().flow.reset();
}

}  // namespace survival
