#pragma once
// Timed routines: C++20 coroutines run inside the frame loop, owned by a component.
//
//   engine::Routine Countdown() {
//       co_await engine::WaitSeconds(1.0f);      // scaled game time; frozen at time scale 0
//       co_await engine::WaitRealSeconds(0.5f);  // real time
//       co_await engine::NextFrame();
//       co_await engine::WaitEndOfFrame();
//       co_await OtherRoutine();                 // runs the other routine to its end
//   }
//   handle = StartRoutine(Countdown());
//
// A routine stops when it returns, when StopRoutine is called, or when its component is
// destroyed or its object hidden. Coroutine frames are destroyed then, running local destructors.

#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

enum class WaitKind : uint8_t {
    kNextFrame,    // resume in the next frame's routine pass
    kScaled,       // after `seconds` of scaled time
    kReal,         // after `seconds` of real time
    kEndOfFrame,   // after rendering, this frame
    kPhysicsStep,  // after the next physics step
    kChild,        // when the child routine has finished
    kUntil,        // when the predicate holds, checked each frame
};

class Routine {
public:
    struct promise_type {
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        WaitKind wait = WaitKind::kNextFrame;
        float seconds = 0;
        std::coroutine_handle<promise_type> child;
        std::function<bool()> until;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_)
            handle_.destroy();
    }

    /// Hands the coroutine to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

    // Awaiting a routine runs it as a child.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle parent) noexcept {
        parent.promise().wait = WaitKind::kChild;
        parent.promise().child = Release();
    }
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

namespace detail {
struct Wait {
    WaitKind kind;
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};
struct WaitPredicate {
    std::function<bool()> until;
    bool await_ready() const { return until(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = WaitKind::kUntil;
        h.promise().until = std::move(until);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of scaled game time.
inline detail::Wait WaitSeconds(float seconds) {
    return {WaitKind::kScaled, seconds};
}
/// Waits `seconds` of real time, whatever the time scale.
inline detail::Wait WaitRealSeconds(float seconds) {
    return {WaitKind::kReal, seconds};
}
inline detail::Wait NextFrame() {
    return {WaitKind::kNextFrame};
}
inline detail::Wait WaitEndOfFrame() {
    return {WaitKind::kEndOfFrame};
}
inline detail::Wait WaitPhysicsStep() {
    return {WaitKind::kPhysicsStep};
}
/// Waits until `predicate` returns true; checked once a frame.
inline detail::WaitPredicate WaitUntil(std::function<bool()> predicate) {
    return {std::move(predicate)};
}

/// Names one started routine; stale handles are harmless.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
