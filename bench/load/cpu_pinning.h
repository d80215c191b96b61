#pragma once
// Keeps the server's tick thread on a core of its own and the load (the bots, their threads
// and processes) on the others, as on a machine that serves and does nothing else. Bots that
// share the tick's core, or move it from core to core, add their noise to the figure it takes.

#include <sched.h>

#include <functional>

namespace survival::bench {

class CpuPinning {
  public:
    /// Moves the calling thread to the last core it may run on, the others left for the load;
    /// does nothing when `enabled` is false or fewer than three cores are there.
    explicit CpuPinning(bool enabled);
    /// Gives the calling thread back every core it had.
    ~CpuPinning();
    CpuPinning(const CpuPinning&) = delete;
    CpuPinning& operator=(const CpuPinning&) = delete;

    /// The server's core, -1 when not active.
    int serverCpu() const { return active_ ? serverCpu_ : -1; }
    /// Runs `start` with the calling thread on the load's cores, so that the threads and
    /// processes it makes run there.
    void OnLoadCores(const std::function<void()>& start);

  private:
    bool active_ = false;
    int serverCpu_ = -1;
    cpu_set_t all_{};
    cpu_set_t server_{};
    cpu_set_t load_{};
};

}  // namespace survival::bench
