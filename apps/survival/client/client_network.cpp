/*
 * Connects the window's world to the session layer. AttachNetwork finds the session objects of the
 * loaded scene, prepares the data folder, hands the login panel its start and stop callbacks and
 * builds the screens. Without an account it ends there and the player's buttons start the network;
 * with one it fills in the login, queues the character steps and starts host or client itself.
 * DetachNetwork undoes this before the world goes.
 */
#include "apps/survival/client/client_network.h"

#include <memory>

#include "apps/survival/client/client_settings.h"
#include "engine/app/application.h"
#include "engine/app/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/enet_transport.h"
#include "game/session/login_authenticator.h"
#include "game/session/login_flow.h"
#include "game/session/session_manager.h"
#include "game/ui/front_end_layout.h"
#include "game/ui/front_end_services.h"
#include "game/ui/ui_login.h"

namespace survival {

namespace {

/// Keeps the scripted login of the window alive as long as its world.
struct WindowLogin {
    std::unique_ptr<LoginFlow> flow;
};

// Parses before creating a transport, so a bad address is logged and leaves the session untouched.
bool StartClientAt(SessionManager& manager, const std::string& address) {
    const auto parsed = ParseServerAddress(address);
    if (!parsed) {
        log::Error("bad server address: " + address);
        return false;
    }
    return manager.StartClient(
        std::make_unique<EnetClientTransport>(parsed->first, parsed->second));
}

// Makes a new transport per call, because the session takes ownership; a button pressed again
// after a stop gets a fresh one.
std::unique_ptr<ServerTransport> Listener(uint16_t port) {
    EnetServerSettings settings;
    settings.port = port;
    return std::make_unique<EnetServerTransport>(settings);
}

/// What the login panel's buttons start, and where the client keeps its preferences.
void ProvideServices(World& world, SessionManager& manager, uint16_t port,
                     const std::filesystem::path& folder) {
    auto& services = world.Registry<FrontEndServices>();
    // The callbacks are stored in the world's registry and may be called after the manager's scene
    // has gone. The Ref then yields null, and the start callbacks return false instead of using a
    // dead object.
    Ref<SessionManager> session = &manager;
    services.startClient = [session](const std::string& address) {
        SessionManager* m = session.Get();
        return m && StartClientAt(*m, address);
    };
    services.startHost = [session, port] {
        SessionManager* m = session.Get();
        return m && m->StartHost(Listener(port));
    };
    services.startServer = [session, port] {
        SessionManager* m = session.Get();
        return m && m->StartServer(Listener(port));
    };
    services.stopClient = [session] {
        if (SessionManager* m = session.Get()) m->StopClient();
    };
    services.preferences = std::make_shared<app::Preferences>(folder / "preferences.json");
}

}  // namespace

bool AttachNetwork(World& world, const ClientOptions& options) {
    // Needs the scene to be loaded already, since both objects are looked up among the world's
    // objects.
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
    std::string error;
    const auto folder = app::PrepareDataFolder(options.dataDir.string(), error);
    if (!folder) {
        log::Error(error);
        return false;
    }
    // Set before anything starts the network, so code that reads the folder from the registry
    // finds it.
    world.Registry<app::Application>().dataFolder = *folder;
    manager->serverList = LoadServerList(*folder / kClientSettingsFile);
    ProvideServices(world, *manager, options.port, *folder);
    BuildFrontEnd(world, {options.mode == ClientMode::Host});

    // Without an account the player logs in on the screens.
    if (options.account.empty()) return true;
    // Possible only after BuildFrontEnd has made the inputs. The fields merely show the login; the
    // authenticator gets the values directly below.
    for (UILogin* login : world.FindObjectsOfType<UILogin>()) {
        if (InputField* account = login->accountInput.Get()) account->SetText(options.account);
        if (InputField* password = login->passwordInput.Get()) password->SetText(options.password);
    }
    authenticator->loginAccount = options.account;
    authenticator->loginPassword = options.password;
    // Steps run from what the options ask, creation before selection: "2:Ann" with `selectIndex` 0
    // queues two steps, an empty text with -1 none.
    std::deque<LoginFlow::Step> steps;
    if (!options.create.empty()) {
        const auto create = LoginFlow::ParseCreate(options.create);
        if (!create) {
            log::Error("--create takes CLASSINDEX:NAME");
            return false;
        }
        steps.push_back(*create);
    }
    // Index 0 is a real character, so only negative values mean no selection.
    if (options.selectIndex >= 0)
        steps.push_back({LoginFlow::Step::Select, options.selectIndex, {}});
    // In place before the session starts below, so the flow exists from the first connection on.
    // The registry owns it, and entering another world scene with an account replaces it.
    world.Registry<WindowLogin>().flow = std::make_unique<LoginFlow>(*manager, std::move(steps));

    if (options.mode == ClientMode::Host) return manager->StartHost(Listener(options.port));
    return StartClientAt(*manager, options.connect);
}

void DetachNetwork(World& world) {
    if (auto* manager = world.FindObjectOfType<SessionManager>()) {
        // The client leaves before the server it may be connected to in this same world. Both
        // calls are made in either mode.
        manager->StopClient();
        manager->StopServer();
    }
    // The flow was built on the manager, so it is dropped here while the world still exists,
    // rather than left to the registry's end.
    world.Registry<WindowLogin>().flow.reset();
}

}  // namespace survival
