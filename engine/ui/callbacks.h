#pragma once
// A list of handlers game code binds to a widget event (click, value changed, drag …).

#include <functional>
#include <utility>
#include <vector>

namespace engine::ui {

template <class... Args>
class Callbacks {
public:
    using Fn = std::function<void(Args...)>;
    /// Adds a handler; handlers run in the order added.
    void Add(Fn fn) {
        if (fn) fns_.push_back(std::move(fn));
    }
    void Clear() { fns_.clear(); }
    bool empty() const { return fns_.empty(); }
    int size() const { return static_cast<int>(fns_.size()); }
    /// Runs every handler; a handler added while running waits for the next invoke.
    void Invoke(Args... args) const {
        auto copy = fns_;
        for (auto& fn : copy) fn(args...);
    }

private:
    std::vector<Fn> fns_;
};

}  // namespace engine::ui
