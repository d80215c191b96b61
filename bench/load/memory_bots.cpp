/*
 * Runs bots of the real client inside this process against a server on the in-memory network. Each
 * Add builds one batch, which owns its bots and the threads that frame them, while a flat list of
 * plain pointers spans all batches for numbering and totals. The threads of all batches watch one
 * quit flag that nothing here lowers again, so Stop ends the whole set for good.
 */
#include "bench/load/memory_bots.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>

#include "apps/survival/bot/bot_client.h"
#include "apps/survival/bot_mode.h"
#include "engine/net/memory_transport.h"

namespace survival::bench {

namespace {
// Bots per thread: a thread frames its share one after another, 50 times a second.
constexpr int kBotsPerThread = 10;
}  // namespace

MemoryBots::MemoryBots(std::shared_ptr<const Content> content,
                       std::shared_ptr<MemoryNetwork> network, std::string address,
                       std::string scene, double loginInterval)
    : content_(std::move(content)),
      network_(std::move(network)),
      address_(std::move(address)),
      lanes_(std::make_shared<BotLanes>()),
      output_(std::make_shared<BotOutput>()) {
    options_.mode = "bot";
    options_.scene = std::move(scene);
    options_.account = "mem";
    options_.password = "secret";
    options_.create = "0:mem";
    options_.selectIndex = 0;
    options_.loginInterval = loginInterval;
    // Played until the bench stops them.
    options_.play = 1e6;
    options_.timeout = 600;
}

// The threads hold references to the batches' bots, quit_ and failed_, so they must be joined
// before the members go.
MemoryBots::~MemoryBots() {
    Stop();
}

void MemoryBots::Add(int count) {
    if (count <= 0) return;
    // Allocated on its own because the threads keep a reference to batch->bots: batches_ may grow
    // and move its pointers, but the Batch stays put.
    auto batch = std::make_unique<Batch>();
    for (int i = 0; i < count; ++i) {
        BotSetup setup;
        // bots_ grows with each turn, so numbers run on across batches: after a first batch of 30,
        // the next starts at mem_30.
        setup.number = static_cast<int>(bots_.size());
        setup.account = "mem_" + std::to_string(setup.number);
        setup.character = setup.account;
        setup.quiet = true;
        setup.lanes = lanes_;
        setup.output = output_;
        setup.transport = [network = network_, address = address_] {
            return network->Connect(address);
        };
        batch->bots.push_back(std::make_unique<BotClient>(content_, options_, std::move(setup)));
        bots_.push_back(batch->bots.back().get());
    }
    // Rounds down, so 25 bots get 2 threads and 7 bots still get one.
    const auto threads = static_cast<std::size_t>(std::max(1, count / kBotsPerThread));
    const double begin = clock_->Now();
    for (std::size_t t = 0; t < threads; ++t)
        batch->threads.emplace_back(RunBotShare, std::ref(batch->bots), t, threads,
                                    options_.loginInterval, begin, clock_, std::cref(quit_),
                                    std::ref(failed_));
    batches_.push_back(std::move(batch));
}

double MemoryBots::CpuSeconds() const {
    double total = 0;
    for (const auto& batch : batches_)
        for (const auto& thread : batch->threads) {
            clockid_t id;
            timespec ts{};
            if (pthread_getcpuclockid(const_cast<std::thread&>(thread).native_handle(), &id) == 0 &&
                clock_gettime(id, &ts) == 0)
                total += static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
        }
    return total;
}

BotTotals MemoryBots::Totals() const {
    BotTotals totals;
    // Bots without stats are left out, so totals.bots can be lower than count().
    for (const BotClient* bot : bots_)
        if (const auto stats = bot->stats()) {
            ++totals.bots;
            totals.moves += stats->moves;
            totals.resets += stats->resets;
            totals.cheats += stats->cheats;
            totals.refused += stats->refused;
        }
    return totals;
}

// The flag is raised before the first join, so all threads wind down together. A second call, as
// from the destructor, finds nothing joinable.
void MemoryBots::Stop() {
    quit_.Request();
    for (auto& batch : batches_)
        for (auto& thread : batch->threads)
            if (thread.joinable()) thread.join();
}

}  // namespace survival::bench
