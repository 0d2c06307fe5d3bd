/*
 * Keeps named calls on the world's clock and runs them through Component::CallOperation. Fire
 * works in two stages: it copies due entries out while updating calls_, then runs the copies by
 * due time.
 */
#include "engine/scene/delayed_calls.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/time.h"

namespace engine {

void DelayedCalls::Add(Component& owner, std::string_view name, float delay, float interval) {
    // Negative delays and intervals become 0. next_order_ numbers the entries, so equal due times
    // fire in the order added.
    calls_.push_back({&owner, std::string(name), time_.time() + std::max(0.0f, delay),
                      std::max(0.0f, interval), next_order_++});
}

void DelayedCalls::Cancel(const Component& owner, std::string_view name) {
    std::erase_if(calls_, [&](const Call& c) { return c.owner.get() == &owner && c.name == name; });
}

void DelayedCalls::CancelAll(const Component& owner) {
    std::erase_if(calls_, [&](const Call& c) { return c.owner.get() == &owner; });
}

bool DelayedCalls::Pending(const Component& owner, std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return c.owner.get() == &owner && c.name == name; });
}

void DelayedCalls::Fire() {
    std::erase_if(calls_, [](const Call& c) { return !c.owner; });
    std::vector<Call> due;
    for (auto it = calls_.begin(); it != calls_.end();) {
        if (it->due <= time_.time() + 1e-9) {
            due.push_back(*it);
            if (it->interval > 0) {
                // Steps from the old due time, not from now, so late frames cause no drift: due
                // 1.0 with interval 0.5, fired at 1.2, is next due at 1.5.
                it->due += it->interval;
                ++it;
            } else {
                it = calls_.erase(it);
            }
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // An operation may add or cancel calls and so change calls_; looping over the copies keeps the
    // iteration valid.
    for (auto& call : due) {
        Component* c = call.owner.get();
        // An operation run earlier in this loop may have removed this owner.
        if (!c)
            continue;
        if (!c->CallOperation(call.name))
            Log::Error(std::string(c->type_name()) + " has no operation " + call.name +
                       " to invoke");
    }
}

}  // namespace engine
