/*
 * Drives coroutines from their first run to their destruction. Start runs a routine at once;
 * whenever it suspends, RunAndSettle turns the wait left in its promise into entry state, which
 * the resume passes test later. An awaited routine becomes an entry of its own, linked to its
 * parent by id. Stopping only marks entries dead; Sweep destroys their frames once depth_ is back
 * to 0, so a routine can stop itself or others while running.
 */
#include "engine/scene/routine_scheduler.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    Log::Error("A routine threw an exception; stopping.");
    std::abort();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e->handle)
            e->handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h)
        return {};
    auto entry = std::make_unique<Entry>();
    entry->id = next_id_++;
    entry->handle = h;
    entry->owner = &owner;
    Entry& ref = *entry;
    entries_.push_back(std::move(entry));
    // Copied because Sweep frees the entry of a routine that finished without waiting. The
    // returned handle then matches no entry and IsRunning gives false.
    uint64_t id = ref.id;
    RunAndSettle(ref);
    if (depth_ == 0)
        Sweep();
    return {id};
}

void RoutineScheduler::RunAndSettle(Entry& e) {
    ++depth_;
    e.resumed_frame = time_.frame_count();
    e.handle.resume();
    --depth_;
    // The routine may have been stopped while it ran, in which case its new wait no longer
    // matters.
    if (e.dead)
        return;
    auto& p = e.handle.promise();
    if (e.handle.done()) {
        e.dead = true;
        if (Entry* parent = FindEntry(e.parent)) {
            parent->waiting_child = false;
            // The parent is now an ordinary next-frame waiter. If the child finished in the frame
            // that started it, resumed_frame holds the parent back until the next one.
            parent->handle.promise().wait = WaitKind::kNextFrame;
        }
        return;
    }
    switch (p.wait) {
        case WaitKind::kScaled:
            // Counted from the clock at the moment of suspension: a 1.5 second wait begun at 10.0
            // wakes at 11.5.
            e.wake = time_.time() + p.seconds;
            break;
        case WaitKind::kReal:
            e.wake = time_.unscaled_time() + p.seconds;
            break;
        case WaitKind::kChild: {
            e.waiting_child = true;
            auto child = std::make_unique<Entry>();
            child->id = next_id_++;
            child->handle = p.child;
            child->owner = e.owner;
            child->parent = e.id;
            // The entry owns the child's frame from here on, and Sweep destroys it through that
            // entry.
            p.child = nullptr;
            Entry& ref = *child;
            entries_.push_back(std::move(child));
            RunAndSettle(ref);  // a child runs at once, up to its first wait
            break;
        }
        default:
            break;
    }
}

bool RoutineScheduler::Ready(const Entry& e) const {
    if (e.waiting_child)
        return false;
    auto& p = e.handle.promise();
    switch (p.wait) {
        case WaitKind::kNextFrame:
            return e.resumed_frame != time_.frame_count();
        case WaitKind::kScaled:
            // The small tolerance keeps rounding in the clock from delaying a wake by a whole
            // frame.
            return time_.time() >= e.wake - 1e-9;
        case WaitKind::kReal:
            return time_.unscaled_time() >= e.wake - 1e-9;
        case WaitKind::kUntil:
            return !p.until || p.until();
        // End-of-frame and physics-step waits are never ready here; ResumeKind picks them up.
        default:
            return false;
    }
}

void RoutineScheduler::ResumeFrame() {
    // Held above 0 for the whole pass, so a Start or Stop made by a routine cannot sweep entries_
    // while it is being indexed. Entries appended meanwhile lie beyond n and wait for a later
    // pass.
    ++depth_;
    for (size_t i = 0, n = entries_.size(); i < n && i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.dead)
            continue;
        // The weak reference reads empty once the component is destroyed, so its routine is ended
        // without being resumed.
        if (!e.owner) {
            Kill(e.id);
            continue;
        }
        if (Ready(e))
            RunAndSettle(e);
    }
    --depth_;
    if (depth_ == 0)
        Sweep();
}

void RoutineScheduler::ResumeKind(WaitKind kind) {
    ++depth_;
    for (size_t i = 0, n = entries_.size(); i < n && i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.dead || e.waiting_child || e.handle.promise().wait != kind)
            continue;
        if (!e.owner) {
            Kill(e.id);
            continue;
        }
        RunAndSettle(e);
    }
    --depth_;
    if (depth_ == 0)
        Sweep();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle)
        return;
    Kill(handle.id);
    if (depth_ == 0)
        Sweep();
}

void RoutineScheduler::StopAll(const Component& owner) {
    // Kill sets flags and removes nothing, so the loop's iterators stay valid.
    for (auto& e : entries_)
        if (!e->dead && e->owner.get() == &owner)
            Kill(e->id);
    if (depth_ == 0)
        Sweep();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    // A finished routine can stay listed until the next sweep, hence the test of the dead flag.
    for (auto& e : entries_)
        if (e->id == handle.id)
            return !e->dead;
    return false;
}

RoutineScheduler::Entry* RoutineScheduler::FindEntry(uint64_t id) {
    if (id == 0)
        return nullptr;
    for (auto& e : entries_)
        if (e->id == id)
            return e.get();
    return nullptr;
}

void RoutineScheduler::Kill(uint64_t id) {
    Entry* e = FindEntry(id);
    if (!e || e->dead)
        return;
    e->dead = true;
    // Ends the whole chain of awaited routines below this one, since their parent will not resume.
    for (auto& child : entries_)
        if (child->parent == id)
            Kill(child->id);
}

// A child is appended after its parent and erasing keeps the order, so walking backwards reaches
// children first.
void RoutineScheduler::Sweep() {
    // Children are destroyed before their parents: the child's frame is referenced by nothing else.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if ((*it)->dead && (*it)->handle) {
            (*it)->handle.destroy();
            (*it)->handle = nullptr;
        }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<Entry>& e) { return e->dead; }),
                   entries_.end());
}

}  // namespace engine
