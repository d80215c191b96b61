/*
 * Reserves the highest core the calling thread may use for the server, leaves the rest to the
 * load, and switches the thread's own affinity between the two sets; threads and processes made
 * inside OnLoadCores inherit the load's set.
 */
#include "bench/load/cpu_pinning.h"

#include <pthread.h>

namespace survival::bench {

namespace {
bool SetOwnCores(const cpu_set_t& cores) {
    return pthread_setaffinity_np(pthread_self(), sizeof(cores), &cores) == 0;
}
}  // namespace

CpuPinning::CpuPinning(bool enabled) {
    CPU_ZERO(&all_);
    if (!enabled || pthread_getaffinity_np(pthread_self(), sizeof(all_), &all_) != 0) return;
    if (CPU_COUNT(&all_) < 3) return;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &all_)) {
            serverCpu_ = cpu;
            break;
        }
    CPU_ZERO(&server_);
    CPU_SET(serverCpu_, &server_);
    load_ = all_;
    CPU_CLR(serverCpu_, &load_);
    active_ = SetOwnCores(server_);
}

// Affinity belongs to the calling thread, so this must run on the thread that constructed the
// object.
CpuPinning::~CpuPinning() {
    if (active_) SetOwnCores(all_);
}

void CpuPinning::OnLoadCores(const std::function<void()>& start) {
    if (!active_) {
        start();
        return;
    }
    SetOwnCores(load_);
    start();
    SetOwnCores(server_);
}

}  // namespace survival::bench
