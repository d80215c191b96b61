#pragma once
// Game time of one world and the clocks that drive it. Nothing reads the wall clock directly
// except RealClock.

#include <chrono>
#include <cstdint>

namespace survival {

/// The time values of one world. Inside a fixed step, `time` and `deltaTime` read the fixed
/// step's values, so per-step code can use them unchanged.
class Time {
  public:
    /// Seconds of game time at the start of this frame (or of the current fixed step).
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    /// Seconds since the previous frame (or the fixed step inside one).
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    /// Game time of the last fixed step.
    double fixedTime() const { return fixedTime_; }
    /// Clock seconds since the world was created.
    double realtimeSinceStartup() const { return realtime_; }
    /// Clock seconds since the previous frame began, not cut to `maximumDeltaTime`.
    double realtimeDelta() const { return realtimeDelta_; }
    /// Frames begun so far; 1 during the first frame.
    uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }
    /// Longest frame time counted; a longer frame is cut to this so the world never spirals.
    float maximumDeltaTime() const { return maximumDeltaTime_; }

    void SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds; }
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }

  private:
    friend class World;
    double time_ = 0;
    float deltaTime_ = 0;
    float fixedDeltaTime_ = 0.02f;
    double fixedTime_ = 0;
    double realtime_ = 0;
    double realtimeDelta_ = 0;
    uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
    float maximumDeltaTime_ = 1.0f / 3.0f;
};

/// A source of seconds.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

/// A clock that moves only when told to: tests and worlds stepped by hand.
class ManualClock final : public Clock {
  public:
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

  private:
    double now_ = 0;
};

/// The process's monotonic clock, in seconds since this clock was made.
class RealClock final : public Clock {
  public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace survival
