#pragma once
// The world's timers by name and its running routines. Both belong to a component and end
// with it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/routine.h"

namespace survival {

class Component;
class Time;

class TimerScheduler {
  public:
    void Add(Component& owner, std::string name, double due, float interval,
             std::function<void()> callback);
    void Cancel(const Component& owner, std::string_view name);
    void CancelAll(const Component& owner);
    bool Has(const Component& owner, std::string_view name) const;
    bool HasAny(const Component& owner) const;
    /// Fires every timer due at `now`, in order of due time; repeating timers catch up.
    void Run(double now);
    std::size_t size() const { return timers_.size(); }

  private:
    struct Timer {
        Component* owner;
        std::string name;
        double due;
        float interval;  // <= 0: once
        std::function<void()> callback;
        uint64_t sequence;
        bool cancelled = false;
    };
    /// In the order they were added (erasing keeps it).
    std::vector<Timer> timers_;
    /// The due times and sequence numbers of a run's timers, kept for their capacity.
    std::vector<std::pair<double, uint64_t>> due_;
    uint64_t nextSequence_ = 0;
    bool running_ = false;
};

class RoutineScheduler {
  public:
    ~RoutineScheduler();
    /// Runs the routine to its first wait; returns 0 when it finished at once.
    RoutineId Start(Component& owner, Routine routine, const Time& time);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    /// Resumes every routine whose wait is over.
    void Run(const Time& time);
    std::size_t size() const { return routines_.size(); }

  private:
    struct Running {
        RoutineId id;
        Component* owner;
        Routine::Handle handle;
        double resumeAt;
        uint64_t earliestFrame;
        bool stopped = false;
    };
    /// Resumes once; false when the routine is finished (it is then destroyed).
    bool Step(Running& routine, const Time& time);
    void Compact();

    std::vector<Running> routines_;
    RoutineId lastId_ = 0;
    int depth_ = 0;
};

}  // namespace survival
