#pragma once
// Delayed calls of a component's named operation, in scaled time; cancellable by name.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/handle.h"

namespace engine {

class Component;
class Time;

class DelayedCalls {
public:
    explicit DelayedCalls(const Time& time) : time_(time) {}
    void Add(Component& owner, std::string_view name, float delay, float interval);
    void Cancel(const Component& owner, std::string_view name);
    void CancelAll(const Component& owner);
    bool Pending(const Component& owner, std::string_view name) const;
    /// Calls every operation whose time has come, in the order they are due.
    void Fire();

private:
    struct Call {
        Ref<Component> owner;
        std::string name;
        double due;
        float interval;  // 0: once
        uint64_t order;
    };
    const Time& time_;
    std::vector<Call> calls_;
    uint64_t next_order_ = 0;
};

}  // namespace engine
