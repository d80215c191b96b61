/*
 * Hosts the game server inside the benchmark's own process and measures its ticks. The constructor
 * loads content and scene, then starts the server on a transport that joins a UDP one on the
 * loopback address with an in-memory one; started_ becomes true only if all of that succeeds.
 * RunUntil then drives TickOnce, which advances the world, paces itself to the fixed period and,
 * while recording is on, stores CPU, wall and probe times and counts player resets.
 */
#include "bench/load/load_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "apps/survival/game_world.h"
#include "bench/load/split_transport.h"
#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/net/enet_transport.h"
#include "engine/net/memory_transport.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "game/monsters/monster.h"
#include "game/player/player.h"
#include "game/player/player_movement.h"
#include "game/session/login_authenticator.h"
#include "game/session/session_manager.h"

namespace survival::bench {

LoadServer::LoadServer(const Options& options, std::size_t maxConnections) {
    content_ = LoadContentOrLog(options);
    if (!content_) return;
    world_ = std::make_unique<World>(content_);
    auto& application = world_->Registry<app::Application>();
    application.dataFolder = options.dataFolder;
    application.quitFlag = &quit_;
    manager_ = LoadGameScene(*world_, options);
    if (!manager_) return;
    EnetServerSettings settings;
    settings.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port; port() tells which one.
    settings.port = 0;
    settings.maxConnections = maxConnections;
    auto udp = std::make_unique<EnetServerTransport>(settings);
    // Ownership moves on to the split transport and then to the manager; the raw pointers stay
    // behind for the port and the byte counters.
    transport_ = udp.get();
    memory_ = std::make_shared<MemoryNetwork>();
    auto split =
        std::make_unique<SplitServerTransport>(std::move(udp), memory_->Listen(kMemoryAddress));
    split_ = split.get();
    if (!manager_->StartServer(std::move(split))) return;
    manager_->server()->maxConnections = maxConnections;
    manager_->server()->maxConnectionsPerHost = maxConnections;  // every bot is on 127.0.0.1
    if (auto* authenticator = manager_->GetComponent<LoginAuthenticator>())
        authenticator->onServerAuthenticated.AddListener([this](NetworkConnection&) {
            loginTimes_.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                    .count());
        });
    world_->SetClock(clock_);
    period_ = world_->time().fixedDeltaTime();
    last_ = clock_->Now();
    next_ = last_ + period_;
    // Set last: the destructor and RunUntil do nothing without it, as an early return can leave
    // the manager null.
    started_ = true;
}

LoadServer::~LoadServer() {
    if (!started_) return;
    manager_->StopServer();
    world_->Tick(world_->time().fixedDeltaTime());  // sends the last messages
}

uint16_t LoadServer::port() const {
    return transport_ ? transport_->port() : 0;
}

std::size_t LoadServer::onlinePlayers() const {
    return manager_ ? manager_->OnlinePlayerObjects().size() : 0;
}

uint64_t LoadServer::sentBytes() const {
    return transport_ ? transport_->totalSentBytes() : 0;
}

uint64_t LoadServer::receivedBytes() const {
    return transport_ ? transport_->totalReceivedBytes() : 0;
}

uint64_t LoadServer::memorySentBytes() const {
    return split_ ? split_->memorySentBytes() : 0;
}

uint64_t LoadServer::memoryReceivedBytes() const {
    return split_ ? split_->memoryReceivedBytes() : 0;
}

int LoadServer::monsters() const {
    return world_ ? static_cast<int>(world_->FindObjectsOfType<Monster>().size()) : 0;
}

int LoadServer::SpawnMonsters(int count) {
    if (!world_ || !manager_ || !manager_->server()) return 0;
    // The positions are copied before anything is spawned, so monsters added by this call do not
    // become homes during it.
    std::vector<Vec3> homes;
    for (Monster* monster : world_->FindObjectsOfType<Monster>())
        homes.push_back(monster->transform().position());
    if (homes.empty()) return 0;
    auto& templates = world_->Registry<SpawnableTemplates>();
    // count is the total wanted, not the number to add: with 4 homes and a count of 10, k runs
    // from 4 to 9 and n from 0 to 5, so four monsters stand at radius 3 and two at radius 6.
    for (int k = static_cast<int>(homes.size()), n = 0; k < count; ++k, ++n) {
        // A ring about each scene monster's place, three metres further out per round.
        const Vec3& home = homes[static_cast<std::size_t>(n) % homes.size()];
        const float ring = 3.0f * static_cast<float>(1 + n / static_cast<int>(homes.size()));
        const float angle = 2.4f * static_cast<float>(n);
        GameObject* object = templates.Instantiate(
            *world_, "Monster", home + Vec3{ring * std::cos(angle), 0, ring * std::sin(angle)},
            quat::identity);
        if (!object || !manager_->server()->Spawn(*object)) return monsters();
    }
    return monsters();
}

void LoadServer::SetMaxObserved(int count) {
    if (manager_ && manager_->server())
        manager_->server()->maxObserved = static_cast<std::size_t>(count);
}

std::size_t LoadServer::maxObserved() const {
    return manager_ && manager_->server() ? manager_->server()->maxObserved : 0;
}

LoadServer::Observed LoadServer::meanObserved() const {
    if (!manager_ || !manager_->server()) return {};
    std::size_t connections = 0, players = 0, objects = 0;
    for (const auto& [id, connection] : manager_->server()->connections()) {
        if (!connection->playerObject()) continue;
        ++connections;
        for (const NetworkIdentity* identity : connection->observing()) {
            if (identity == connection->playerObject()) continue;
            ++objects;
            // Players count in both sums, so the object mean includes the player mean.
            if (identity->GetComponent<Player>()) ++players;
        }
    }
    if (connections == 0) return {};
    const auto n = static_cast<double>(connections);
    return {static_cast<double>(players) / n, static_cast<double>(objects) / n};
}

void LoadServer::Record(bool on) {
    recording_ = on;
    seen_.clear();
    // Takes the starting counters now, so resets from before the recording are not counted.
    if (on) CountResets();
}

// Called after every tick: one tick resets a player a few times at most, so a route that
// wraps at 256 is still counted exactly.
void LoadServer::CountResets() {
    if (!manager_) return;
    for (GameObject* object : manager_->OnlinePlayerObjects()) {
        const auto* movement = object->GetComponent<PlayerMovement>();
        if (!movement) continue;
        auto [it, added] =
            seen_.try_emplace(object->name(), Seen{movement->route, movement->rubbered});
        if (added) continue;
        // The cast keeps the difference right across the wrap: from 254 to 1 is -253, which
        // becomes 3.
        resets_ += static_cast<uint8_t>(movement->route - it->second.route);
        positionCheckResets_ += movement->rubbered - it->second.rubbered;
        it->second = {movement->route, movement->rubbered};
    }
}

// The frame loop of `survival server`, with the tick timed.
void LoadServer::TickOnce() {
    const double now = clock_->Now();
    const double cpuStart = ThreadCpuMilliseconds();
    const auto wallStart = std::chrono::steady_clock::now();
    // Passes the real time since the previous tick began, not the fixed period.
    world_->Tick(static_cast<float>(now - last_));
    const auto wallEnd = std::chrono::steady_clock::now();
    const double cpuEnd = ThreadCpuMilliseconds();
    if (recording_) {
        cpuTimes_.push_back(cpuEnd - cpuStart);
        wallTimes_.push_back(
            std::chrono::duration<double, std::milli>(wallEnd - wallStart).count());
        // Both calls come after the end times are taken, so their cost stays out of the tick's
        // figures. The three series grow together, so an index means the same tick in each, as
        // ScaledToFastCore needs.
        CountResets();
        probeTimes_.push_back(probe_.Run());
    }
    last_ = now;
    const double wait = next_ - clock_->Now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.05)));
    // A late tick does not lead to a burst of catch-up ticks: with a period of 0.02, one due at
    // 1.00 and done at 1.05 puts the next at 1.05, not 1.02.
    next_ = std::max(next_ + period_, clock_->Now());
}

bool LoadServer::RunUntil(const std::function<bool()>& done, double seconds) {
    if (!started_) return false;
    const double end = clock_->Now() + seconds;
    while (clock_->Now() < end) {
        TickOnce();
        // The condition is tested after a tick, not before the first one.
        if (done()) return true;
    }
    return false;
}

}  // namespace survival::bench
