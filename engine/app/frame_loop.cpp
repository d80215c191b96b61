/*
 * Ticks the world with measured time, then sleeps towards a moving deadline.
 */
#include "engine/app/frame_loop.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace survival::app {

void RunFrames(World& world, double framePeriod, const std::function<bool()>& keepRunning) {
    auto clock = std::make_shared<RealClock>();
    world.SetClock(clock);
    double last = clock->Now();
    double next = last + framePeriod;
    while (keepRunning()) {
        const double now = clock->Now();
        world.Tick(static_cast<float>(now - last));
        last = now;
        const double wait = next - clock->Now();
        // Sleep in short slices so a quit request is noticed quickly.
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.05)));
        // A late frame moves the deadline to now: with 1.02 due, a period of 0.02 and the clock at
        // 1.07, it becomes 1.07, not 1.04, so missed frames aren't made up in a burst.
        next = std::max(next + framePeriod, clock->Now());
    }
}

}  // namespace survival::app
