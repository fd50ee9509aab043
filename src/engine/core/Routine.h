#pragma once
// Routines: C++20 coroutines that resume on later frames, owned by a component.
//
//   engine::Routine Blink(Image* img) {
//       for (int i = 0; i < 3; ++i) {
//           img->SetAlpha(0);
//           co_await engine::WaitForSeconds(0.2f);
//           img->SetAlpha(1);
//           co_await engine::NextFrame();
//       }
//   }
//   component->StartCoroutine(Blink(img));
//
// Note for GCC 12: a temporary inside a co_await expression other than the awaited value itself (a
// lambda passed to WaitUntil, a std::string built for a nested routine's argument) is destroyed twice.
// Name such values first: `auto wait = WaitUntil([p] { return p->done; }); co_await wait;`.
//
// A routine runs at once up to its first wait (as a call would), then resumes in the engine's routine
// step of the frame in which its wait is over. Destroying or deactivating the owner cancels it (its
// frame is destroyed, so its locals are released). `co_await OtherRoutine()` waits for a nested routine.
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

using RoutineId = unsigned long long;

class Routine {
public:
    struct promise_type {
        std::function<bool()> ready;  // the current wait; empty: ready now
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a nested routine of the same owner.
    struct NestedAwaiter;
    NestedAwaiter operator co_await() &&;

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Shared state of a running routine, observed by the nested awaiter and by RoutineRunner.
struct RoutineState {
    Routine::Handle handle;
    bool finished = false;
    bool cancelled = false;
    ~RoutineState() {
        if (handle) handle.destroy();
    }
};

namespace detail {
// Starts a nested routine under the routine currently being resumed; returns its state.
std::shared_ptr<RoutineState> StartNested(Routine::Handle h);
}  // namespace detail

struct Routine::NestedAwaiter {
    Handle child;
    std::shared_ptr<RoutineState> state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle parent) {
        state = detail::StartNested(child);
        auto s = state;
        parent.promise().ready = [s] { return s->finished || s->cancelled; };
    }
    void await_resume() const noexcept {}
};

inline Routine::NestedAwaiter Routine::operator co_await() && { return NestedAwaiter{release(), nullptr}; }

// --- waits -----------------------------------------------------------------------------------------

struct WaitCondition {
    std::function<bool()> ready;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().ready = ready; }
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine step.
WaitCondition NextFrame();
// Resumes once `seconds` of game time have passed.
WaitCondition WaitForSeconds(float seconds);
// Resumes once `seconds` of real time have passed (ignores the time scale).
WaitCondition WaitForSecondsRealtime(float seconds);
// Resumes in the first routine step in which `condition` holds (checked once per frame).
WaitCondition WaitUntil(std::function<bool()> condition);
WaitCondition WaitWhile(std::function<bool()> condition);

}  // namespace engine
