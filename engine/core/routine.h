#pragma once
// Timed routines on C++20 coroutines:
//   Routine Blink() { while (true) { Toggle(); co_await Wait(0.5f); } }
// started with Component::StartRoutine and cancelled when their component is destroyed.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace survival {

using RoutineId = uint64_t;

class Routine {
  public:
    /// What a suspended routine waits for.
    struct WaitRequest {
        float seconds = 0;  // game seconds; 0 means the next frame
    };

    struct promise_type {
        WaitRequest wait;
        std::exception_ptr exception;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    /// Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

/// Awaitable: resumes after `seconds` of game time, and never in the same frame.
struct Wait {
    explicit Wait(float seconds) : seconds(seconds) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept { handle.promise().wait = {seconds}; }
    void await_resume() const noexcept {}
};

/// Awaitable: resumes in the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept { handle.promise().wait = {0}; }
    void await_resume() const noexcept {}
};

}  // namespace survival
