#pragma once
// A fixed piece of work timed on the server's thread after each tick, so that a row can say
// how fast the core itself ran while it was measured. On a shared machine the same loop runs
// up to twice as long from one second to the next, which the tick times alone cannot tell
// from the game's own work.

#include <cstdint>
#include <vector>

namespace survival::bench {

/// The calling thread's CPU time, milliseconds.
double ThreadCpuMilliseconds();

class CoreProbe {
  public:
    CoreProbe();
    /// Runs the work once: a chain of reads through a table larger than the core's cache,
    /// like the tick's, then a chain of multiplications. Its thread CPU time, milliseconds.
    double Run();

  private:
    /// One cycle through every entry, so that the chain never falls into a short loop.
    std::vector<uint32_t> next_;
    uint32_t at_ = 0;
};

/// The probe's times in a row: its fastest tenth (p10) and its slowest tenth (p90).
struct ProbeStats {
    double p10 = 0;
    double p90 = 0;
};
ProbeStats SummarizeProbe(std::vector<double> probes);

/// Each tick's time scaled by how much slower than its fastest tenth the probe ran about it
/// (the median of the probes of the 11 ticks around it): an estimate of the ticks on a core
/// that ran at full speed throughout. Both series are those of the same ticks.
std::vector<double> ScaledToFastCore(const std::vector<double>& ticks,
                                     const std::vector<double>& probes);

}  // namespace survival::bench
