#pragma once
// Mean, 99th percentile and maximum of a series of durations.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace survival::bench {

struct TickStats {
    double mean = 0;
    double p99 = 0;
    double max = 0;
};

/// Nearest-rank percentile: the smallest sample that at least 99 % of the samples do not exceed.
inline TickStats Summarize(std::vector<double> samples) {
    TickStats stats;
    if (samples.empty()) return stats;
    std::sort(samples.begin(), samples.end());
    stats.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * samples.size()));
    stats.p99 = samples[std::max<std::size_t>(rank, 1) - 1];
    stats.max = samples.back();
    return stats;
}

}  // namespace survival::bench
