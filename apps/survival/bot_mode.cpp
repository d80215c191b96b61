#include "apps/survival/bot_mode.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <iostream>
#include <map>
#include <thread>

#include "apps/survival/game_world.h"
#include "engine/core/log.h"
#include "engine/net/enet_transport.h"
#include "engine/net/network_identity.h"
#include "game/player/player.h"
#include "game/session/login_authenticator.h"
#include "game/session/login_flow.h"
#include "game/session/session_manager.h"

namespace survival {

namespace {

std::optional<std::pair<std::string, uint16_t>> ParseAddress(const std::string& address) {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) return std::make_pair(address, kDefaultPort);
    try {
        const int port = std::stoi(address.substr(colon + 1));
        if (port < 1 || port > 65535) return std::nullopt;
        return std::make_pair(address.substr(0, colon), static_cast<uint16_t>(port));
    } catch (...) {
        return std::nullopt;
    }
}

void PrintList(const CharactersAvailableMsg& list) {
    std::cout << "characters:";
    for (std::size_t i = 0; i < list.size(); ++i)
        std::cout << " [" << i << "] " << (*list.characters)[i].name << " ("
                  << (*list.characters)[i].className << ")";
    std::cout << std::endl;
}

// Prints each player object of the world once it has a name, and again when it is gone.
class PlayerWatch {
  public:
    void Scan(World& world) {
        std::map<uint32_t, std::string> present;
        for (Player* player : world.FindObjectsOfType<Player>()) {
            const NetworkIdentity* identity = player->identity();
            const std::string& name = player->gameObject().name();
            if (!identity || identity->netId() == 0 || !player->isClient() || name.empty())
                continue;
            present[identity->netId()] = name;
            if (!seen_.count(identity->netId()))
                std::cout << "player spawned: " << name << " (" << player->className << ")"
                          << std::endl;
        }
        for (const auto& [netId, name] : seen_)
            if (!present.count(netId)) std::cout << "player vanished: " << name << std::endl;
        seen_ = std::move(present);
    }

  private:
    std::map<uint32_t, std::string> seen_;
};

}  // namespace

int RunBot(const Options& options, const app::QuitFlag& quit) {
    const auto address = ParseAddress(options.connect);
    if (!address) {
        std::cerr << "bad address: " << options.connect << "\n";
        return 2;
    }
    if (options.count != 1) {
        std::cerr << "--count: this build runs one bot per process\n";
        return 2;
    }
    std::deque<LoginFlow::Step> steps;
    if (options.deleteIndex >= 0)
        steps.push_back({LoginFlow::Step::Delete, options.deleteIndex, {}});
    if (!options.create.empty()) {
        const auto create = LoginFlow::ParseCreate(options.create);
        if (!create) {
            std::cerr << "--create takes CLASSINDEX:NAME\n";
            return 2;
        }
        steps.push_back(*create);
    }
    if (options.selectIndex >= 0)
        steps.push_back({LoginFlow::Step::Select, options.selectIndex, {}});

    const auto content = LoadContentOrLog(options);
    if (!content) return 1;
    World world(content);
    SessionManager* manager = LoadGameScene(world, options);
    auto* authenticator = world.FindObjectOfType<LoginAuthenticator>();
    if (!manager || !authenticator) {
        log::Error("the scene has no session manager");
        return 1;
    }
    authenticator->loginAccount = options.account;
    authenticator->loginPassword = options.password;
    authenticator->clientVersion = options.clientVersion;

    LoginFlow flow(*manager, std::move(steps));
    flow.onState = [](NetworkState state) {
        std::cout << "state: " << ToString(state) << std::endl;
    };
    flow.onList = PrintList;
    flow.onError = [](const std::string& text) { std::cout << "error: " << text << std::endl; };

    if (!manager->StartClient(
            std::make_unique<EnetClientTransport>(address->first, address->second)))
        return 1;
    auto clock = std::make_shared<RealClock>();
    world.SetClock(clock);
    const float frame = world.time().fixedDeltaTime();
    double last = clock->Now();
    const double deadline = last + options.timeout;
    double stayUntil = -1;
    PlayerWatch watch;
    while (!quit.requested()) {
        std::this_thread::sleep_for(std::chrono::duration<double>(frame));
        const double now = clock->Now();
        world.Tick(static_cast<float>(now - last));
        last = now;
        if (options.watch > 0) watch.Scan(world);
        if (flow.outcome() == LoginFlow::Outcome::Failed) break;
        if (flow.outcome() == LoginFlow::Outcome::Completed) {
            if (stayUntil < 0) stayUntil = now + std::max(options.stay, options.watch);
            if (now >= stayUntil) break;
        } else if (now > deadline) {
            std::cout << "error: timed out" << std::endl;
            break;
        }
    }
    manager->StopClient();
    for (int i = 0; i < 5; ++i)
        world.Tick(frame);  // lets the disconnect go out
    const bool completed = flow.outcome() == LoginFlow::Outcome::Completed;
    if (completed) std::cout << "completed" << std::endl;
    return completed ? 0 : 1;
}

}  // namespace survival
