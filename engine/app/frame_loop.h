#pragma once
// Drives a world from the real clock at a target frame rate.

#include <atomic>
#include <functional>

#include "engine/core/world.h"

namespace survival::app {

/// Ticks `world` with the real time that passed since the last frame, aiming at one frame
/// every `framePeriod` seconds, until `keepRunning` returns false.
void RunFrames(World& world, double framePeriod, const std::function<bool()>& keepRunning);

/// A quit request that any thread (or a signal handler) may set.
class QuitFlag {
  public:
    void Request() { requested_.store(true); }
    bool requested() const { return requested_.load(); }

  private:
    std::atomic<bool> requested_{false};
};

}  // namespace survival::app
