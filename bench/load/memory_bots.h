#pragma once
// Walking bots of the real program inside the load test's own process, on the in-memory
// network: what the machine cannot drive as UDP processes. They run on threads of their own,
// apart from the server's, in shares of ten or more.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/survival/options.h"
#include "bench/load/bot_fleet.h"
#include "engine/app/frame_loop.h"
#include "engine/core/time.h"

namespace survival {
class BotClient;
class Content;
class MemoryNetwork;
struct BotLanes;
struct BotOutput;
}  // namespace survival

namespace survival::bench {

class MemoryBots {
  public:
    /// Bots connect to `address` on `network` and load `scene`, logging in `loginInterval`
    /// seconds apart within each batch.
    MemoryBots(std::shared_ptr<const Content> content, std::shared_ptr<MemoryNetwork> network,
               std::string address, std::string scene, double loginInterval);
    ~MemoryBots();
    MemoryBots(const MemoryBots&) = delete;
    MemoryBots& operator=(const MemoryBots&) = delete;

    /// Starts `count` more bots ("mem_N", numbered on from the last).
    void Add(int count);
    int count() const { return static_cast<int>(bots_.size()); }
    /// Seconds of CPU the bots' threads have used so far.
    double CpuSeconds() const;
    /// The pilots' counts of every bot in the world; after Stop.
    BotTotals Totals() const;
    /// Stops every bot and waits for the threads.
    void Stop();

  private:
    struct Batch {
        std::vector<std::unique_ptr<BotClient>> bots;
        std::vector<std::thread> threads;
    };

    std::shared_ptr<const Content> content_;
    std::shared_ptr<MemoryNetwork> network_;
    std::string address_;
    Options options_;
    std::shared_ptr<BotLanes> lanes_;
    std::shared_ptr<BotOutput> output_;
    std::shared_ptr<RealClock> clock_ = std::make_shared<RealClock>();
    app::QuitFlag quit_;
    std::atomic<bool> failed_ = false;
    std::vector<BotClient*> bots_;
    std::vector<std::unique_ptr<Batch>> batches_;
};

}  // namespace survival::bench
