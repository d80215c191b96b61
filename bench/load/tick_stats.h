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

/// Nearest-rank percentile of sorted samples: the smallest sample that at least `fraction` of
/// them do not exceed.
inline double NearestRank(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * sorted.size()));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

inline TickStats Summarize(std::vector<double> samples) {
    TickStats stats;
    if (samples.empty()) return stats;
    std::sort(samples.begin(), samples.end());
    stats.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
    stats.p99 = NearestRank(samples, 0.99);
    stats.max = samples.back();
    return stats;
}

}  // namespace survival::bench
