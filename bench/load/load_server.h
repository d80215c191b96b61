#pragma once
// The dedicated server's world, made as `survival server` makes it, ticked at the fixed step
// with every tick timed: the thread's CPU time and the wall time around World::Tick.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/survival/options.h"
#include "bench/load/core_probe.h"
#include "engine/app/frame_loop.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace survival {
class Content;
class EnetServerTransport;
class MemoryNetwork;
class SessionManager;
}  // namespace survival

namespace survival::bench {

class SplitServerTransport;

class LoadServer {
  public:
    /// Loads the content and the scene and starts the server on a port of 127.0.0.1 the
    /// system picks and on the in-memory network's "load", taking up to `maxConnections`
    /// clients; check started().
    LoadServer(const Options& options, std::size_t maxConnections);
    ~LoadServer();
    LoadServer(const LoadServer&) = delete;
    LoadServer& operator=(const LoadServer&) = delete;

    bool started() const { return started_; }
    uint16_t port() const;
    /// Characters of connected or lingering players in the world.
    std::size_t onlinePlayers() const;
    /// UDP: bytes with ENet's headers.
    uint64_t sentBytes() const;
    uint64_t receivedBytes() const;
    /// In-memory: payload bytes.
    uint64_t memorySentBytes() const;
    uint64_t memoryReceivedBytes() const;
    const std::shared_ptr<const Content>& content() const { return content_; }
    const std::shared_ptr<MemoryNetwork>& memoryNetwork() const { return memory_; }
    static constexpr const char* kMemoryAddress = "load";

    /// Spawns monsters until the world has `count` (beside the scene's own, about their
    /// places); returns how many there are.
    int SpawnMonsters(int count);
    /// The most objects a client observes besides its own player (0: no limit).
    void SetMaxObserved(int count);
    std::size_t maxObserved() const;
    int monsters() const;
    struct Observed {
        double players = 0;  // other players
        double objects = 0;  // everything but the connection's own player, players included
    };
    /// What the connections in the world observe, on average.
    Observed meanObserved() const;

    /// Position resets of the online players while recording: every new route (all causes)
    /// and the resets of the position check alone.
    long long resets() const { return resets_; }
    long long positionCheckResets() const { return positionCheckResets_; }

    /// Logins the server accepted so far, and the steady-clock seconds of each acceptance.
    std::size_t loginsAccepted() const { return loginTimes_.size(); }
    const std::vector<double>& loginTimes() const { return loginTimes_; }

    /// Ticks until `done` holds (checked after every tick) or `seconds` of wall time pass;
    /// true when `done` held.
    bool RunUntil(const std::function<bool()>& done, double seconds);
    /// Starts or stops keeping the times of every tick (milliseconds).
    void Record(bool on);
    std::vector<double> TakeCpuTimes() { return std::exchange(cpuTimes_, {}); }
    /// Ticks kept since recording started.
    std::size_t recordedTicks() const { return cpuTimes_.size(); }
    std::vector<double> TakeWallTimes() { return std::exchange(wallTimes_, {}); }
    /// The core probe's time after each kept tick, in the same order (milliseconds).
    std::vector<double> TakeProbeTimes() { return std::exchange(probeTimes_, {}); }

  private:
    void TickOnce();
    void CountResets();

    app::QuitFlag quit_;
    std::vector<double> loginTimes_;
    std::shared_ptr<const Content> content_;
    std::shared_ptr<MemoryNetwork> memory_;
    std::unique_ptr<World> world_;
    SessionManager* manager_ = nullptr;
    EnetServerTransport* transport_ = nullptr;
    SplitServerTransport* split_ = nullptr;
    std::shared_ptr<RealClock> clock_ = std::make_shared<RealClock>();
    bool started_ = false;
    double period_ = 0.02;
    double last_ = 0;
    double next_ = 0;
    bool recording_ = false;
    std::vector<double> cpuTimes_;
    std::vector<double> wallTimes_;
    CoreProbe probe_;
    std::vector<double> probeTimes_;
    struct Seen {
        uint8_t route = 0;
        int32_t rubbered = 0;
    };
    std::map<std::string, Seen> seen_;
    long long resets_ = 0;
    long long positionCheckResets_ = 0;
};

}  // namespace survival::bench
