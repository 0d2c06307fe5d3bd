/*
 * Ties a component to its owner object and that object's world. The world runs the enable changes
 * and keeps the routines and delayed calls, which are filed under this component. transform() and
 * world() dereference owner_ unchecked, so calls that reach them need an attached component.
 */
#include "engine/scene/component.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

Transform& Component::transform() const {
    return owner_->transform();
}
World& Component::world() const {
    return owner_->world();
}

bool Component::is_active_and_enabled() const {
    return enabled_ && owner_ && owner_->active_in_hierarchy() && !destroy_pending_;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    // Stored before the early return, so a choice made while the object is hidden is kept, and
    // before GoLive or GoDormant, so code they run sees the new value.
    enabled_ = enabled;
    if (!owner_ || !awoken_ || !owner_->active_in_hierarchy())
        return;
    if (enabled)
        world().GoLive(*this);
    else
        world().GoDormant(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_ || !owner_->active_in_hierarchy() || destroy_pending_)
        return {};
    return world().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    world().routines().Stop(handle);
}
void Component::StopAllRoutines() {
    world().routines().StopAll(*this);
}

void Component::Invoke(std::string_view name, float delay) {
    // Interval 0 marks a single call, which Fire erases rather than reschedules.
    world().delayed_calls().Add(*this, name, delay, 0);
}

void Component::InvokeRepeating(std::string_view name, float delay, float interval) {
    world().delayed_calls().Add(*this, name, delay, interval);
}

void Component::CancelInvoke(std::string_view name) {
    world().delayed_calls().Cancel(*this, name);
}
void Component::CancelInvoke() {
    world().delayed_calls().CancelAll(*this);
}
bool Component::IsInvoking(std::string_view name) const {
    return owner_ && owner_->world().delayed_calls().Pending(*this, name);
}

}  // namespace engine
