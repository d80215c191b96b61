/*
 * Runs work that components put off: named callbacks due at a game time, and coroutines resumed
 * once their wait is over. Entries live in flat vectors and point at their owners without owning
 * them, so destroying a component must cancel what it left here. Cancelling and stopping only set
 * flags while a run is under way, because callbacks reach back into these same lists; the erasing
 * waits for the end of the run. World::Tick runs the timers after Update and the routines right
 * after them.
 */
#include "engine/core/schedulers.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace survival {

namespace {
// Game time is a sum of frame times; a timer due at 1.0 s must fire at the frame whose
// accumulated time reads 0.99999999.
constexpr double kTimeTolerance = 1e-6;
// Bounds how often one repeating timer fires in a single Run. What is still due after that stays
// due for the next Run.
constexpr int kMaxCatchUp = 10000;
}  // namespace

// --- timers -------------------------------------------------------------------

void TimerScheduler::Add(Component& owner, std::string name, double due, float interval,
                         std::function<void()> callback) {
    timers_.push_back(
        {&owner, std::move(name), due, interval, std::move(callback), nextSequence_++});
}

// Only flags the timer: erasing here would shift the entries that Run is searching. It still
// counts in size() until the next Run ends.
void TimerScheduler::Cancel(const Component& owner, std::string_view name) {
    for (auto& t : timers_)
        if (t.owner == &owner && t.name == name) t.cancelled = true;
}

void TimerScheduler::CancelAll(const Component& owner) {
    for (auto& t : timers_)
        if (t.owner == &owner) t.cancelled = true;
}

bool TimerScheduler::Has(const Component& owner, std::string_view name) const {
    for (const auto& t : timers_)
        if (!t.cancelled && t.owner == &owner && t.name == name) return true;
    return false;
}

bool TimerScheduler::HasAny(const Component& owner) const {
    for (const auto& t : timers_)
        if (!t.cancelled && t.owner == &owner) return true;
    return false;
}

void TimerScheduler::Run(double now) {
    // A callback that calls Run gets nothing done; the outer run goes on.
    if (running_) return;
    running_ = true;
    // Timers added while firing wait for the next frame.
    const std::size_t count = timers_.size();
    due_.clear();
    for (std::size_t i = 0; i < count; ++i)
        if (!timers_[i].cancelled && timers_[i].due <= now + kTimeTolerance)
            due_.emplace_back(timers_[i].due, timers_[i].sequence);
    // Pairs sort by due time, then by sequence, so timers due together fire in the order they were
    // added. Each one catches up fully before the next has its turn.
    std::sort(due_.begin(), due_.end());
    for (const auto& [when, sequence] : due_) {
        for (int round = 0; round < kMaxCatchUp; ++round) {
            // Re-found each time, as callbacks may add timers and move the vector; timers
            // stay in the order they were added, so their sequence numbers rise along it.
            const auto end = timers_.begin() + static_cast<std::ptrdiff_t>(count);
            auto it = std::lower_bound(
                timers_.begin(), end, sequence,
                [](const Timer& t, uint64_t wanted) { return t.sequence < wanted; });
            if (it == end || it->sequence != sequence || it->cancelled ||
                it->due > now + kTimeTolerance)
                break;
            // A copy, because a callback that adds a timer may move the vector and with it the
            // function being run.
            auto callback = it->callback;
            if (it->interval > 0) {
                // Counts from the due time and not from `now`, so late frames cause no drift: due
                // at 1.0 with interval 0.5 and now at 1.7, it fires for 1.0 and 1.5 and is next
                // due at 2.0.
                it->due += it->interval;
            } else {
                it->cancelled = true;
            }
            callback();
        }
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
    running_ = false;
}

// --- routines -----------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    // Release took these frames from their Routine objects, so nothing else destroys them.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine, const Time& time) {
    Running running{++lastId_, &owner, routine.Release(), 0, 0};
    if (!running.handle) return 0;
    // While depth_ is above zero, Compact leaves the list alone, so a Stop called from the
    // routine's body destroys no frame that is still running.
    ++depth_;
    const bool alive = Step(running, time);
    --depth_;
    if (!alive) return 0;
    routines_.push_back(running);
    return running.id;
}

bool RoutineScheduler::Step(Running& routine, const Time& time) {
    routine.handle.resume();
    auto& promise = routine.handle.promise();
    // The promise caught the exception, so resume() returned normally. It is rethrown here only to
    // reach its message; the routine ends and the frame goes on.
    if (promise.exception) {
        try {
            std::rethrow_exception(promise.exception);
        } catch (const std::exception& e) {
            log::Error(std::string("routine failed: ") + e.what());
        } catch (...) {
            log::Error("routine failed");
        }
        promise.exception = nullptr;
        routine.handle.destroy();
        routine.handle = {};
        return false;
    }
    // The final suspend keeps the finished frame in memory, so it has to be destroyed by hand.
    if (routine.handle.done()) {
        routine.handle.destroy();
        routine.handle = {};
        return false;
    }
    // The co_await has just written its request to the promise. At 2.0 s in frame 100, Wait(0.5)
    // gives 2.5 s and frame 101; a wait of 0 is held back by the frame number alone.
    routine.resumeAt = time.time() + promise.wait.seconds;
    routine.earliestFrame = time.frameCount() + 1;
    return true;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id) r.stopped = true;
    Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& r : routines_)
        if (r.owner == &owner) r.stopped = true;
    Compact();
}

void RoutineScheduler::Run(const Time& time) {
    ++depth_;
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Running& r = routines_[i];
        if (r.stopped || !r.handle) continue;
        if (time.frameCount() < r.earliestFrame || time.time() + kTimeTolerance < r.resumeAt)
            continue;
        // Step through a copy: the routine may start others and move the vector.
        Running copy = r;
        const bool alive = Step(copy, time);
        Running& again = routines_[i];
        if (!alive) {
            // Step destroyed the frame through the copy; clearing the handle keeps Compact from
            // destroying it again.
            again.handle = {};
            again.stopped = true;
        } else {
            // Only the schedule is copied back. If the routine stopped itself, the flag set in the
            // list survives and Compact frees the frame.
            again.resumeAt = copy.resumeAt;
            again.earliestFrame = copy.earliestFrame;
        }
    }
    --depth_;
    Compact();
}

void RoutineScheduler::Compact() {
    if (depth_ > 0) return;
    for (auto& r : routines_)
        if (r.stopped && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    std::erase_if(routines_, [](const Running& r) { return r.stopped || !r.handle; });
}

}  // namespace survival
