/*
 * Times a fixed chain of memory reads and multiplications on the calling thread's CPU clock, then
 * uses such times to correct tick times for a slow core. The constructor links a large table into
 * one cycle, Run walks on from where the last call stopped, and ScaledToFastCore compares the
 * probes near a tick with the fastest tenth.
 */
#include "bench/load/core_probe.h"

#include <time.h>

#include <algorithm>

#include "bench/load/tick_stats.h"

namespace survival::bench {

namespace {

/// 4 MB of entries: past the core's own cache, as the players' objects are.
constexpr uint32_t kEntries = 1u << 20;
constexpr int kReads = 400;
constexpr int kMultiplications = 20000;

double Percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    return NearestRank(samples, fraction);
}

}  // namespace

double ThreadCpuMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

CoreProbe::CoreProbe() : next_(kEntries) {
    // Sattolo's shuffle: a random permutation that is a single cycle.
    std::vector<uint32_t> order(kEntries);
    for (uint32_t i = 0; i < kEntries; ++i)
        order[i] = i;
    // A fixed seed gives the same table in each run; it must not be zero, as the xorshift steps
    // below would then yield zero for good.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (uint32_t i = kEntries - 1; i > 0; --i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::swap(order[i], order[state % i]);
    }
    for (uint32_t i = 0; i < kEntries; ++i)
        next_[order[i]] = order[(i + 1) % kEntries];
}

double CoreProbe::Run() {
    const double start = ThreadCpuMilliseconds();
    uint32_t at = at_;
    for (int i = 0; i < kReads; ++i)
        at = next_[at];
    // Starting from the last index read makes the multiplications wait for the reads to finish.
    uint64_t value = at;
    for (int i = 0; i < kMultiplications; ++i)
        value = value * 6364136223846793005ull + 1442695040888963407ull;
    // Kept, so that neither chain can be left out; one bit moves the walk to a neighbour.
    at_ = next_[at] ^ static_cast<uint32_t>(value >> 63);
    return ThreadCpuMilliseconds() - start;
}

ProbeStats SummarizeProbe(std::vector<double> probes) {
    return {Percentile(probes, 0.1), Percentile(probes, 0.9)};
}

std::vector<double> ScaledToFastCore(const std::vector<double>& ticks,
                                     const std::vector<double>& probes) {
    constexpr std::size_t kAround = 5;
    std::vector<double> scaled;
    if (ticks.size() != probes.size() || probes.empty()) return scaled;
    const double fast = Percentile(probes, 0.1);
    scaled.reserve(ticks.size());
    std::vector<double> near;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // Near the ends the window shrinks: tick 0 has only the probes 0 to 5.
        const std::size_t begin = i > kAround ? i - kAround : 0;
        const std::size_t end = std::min(probes.size(), i + kAround + 1);
        near.assign(probes.begin() + static_cast<std::ptrdiff_t>(begin),
                    probes.begin() + static_cast<std::ptrdiff_t>(end));
        // This is a time, so larger means slower: with fast at 0.2 and a median of 0.4, a 10 ms
        // tick becomes 5 ms.
        const double speed = Percentile(near, 0.5);
        scaled.push_back(speed > 0 ? ticks[i] * fast / speed : ticks[i]);
    }
    return scaled;
}

}  // namespace survival::bench
