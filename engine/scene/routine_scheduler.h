#pragma once
// Runs the routines components start, resuming each when its wait is over.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

namespace engine {

class Component;
class Time;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs the routine up to its first wait; it then belongs to `owner`.
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);
    /// Resumes the routines waiting for a frame, for time or for a predicate.
    void ResumeFrame();
    void ResumeEndOfFrame() { ResumeKind(WaitKind::kEndOfFrame); }
    void ResumePhysicsStep() { ResumeKind(WaitKind::kPhysicsStep); }
    bool IsRunning(RoutineHandle handle) const;
    size_t count() const { return entries_.size(); }

private:
    struct Entry {
        uint64_t id;
        Routine::Handle handle;
        Ref<Component> owner;
        double wake = 0;          // for scaled and real waits
        uint64_t parent = 0;      // routine waiting for this one
        long resumed_frame = -1;  // a routine resumes at most once per pass
        bool waiting_child = false;
        bool dead = false;
    };
    void RunAndSettle(Entry& entry);
    void ResumeKind(WaitKind kind);
    bool Ready(const Entry& e) const;
    void Kill(uint64_t id);
    void Sweep();
    Entry* FindEntry(uint64_t id);

    const Time& time_;
    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t next_id_ = 1;
    int depth_ = 0;  // > 0 while a routine is on the stack: frames are not destroyed then
};

}  // namespace engine
