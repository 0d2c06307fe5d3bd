#pragma once
// A small component with a tint, standing in for widgets and materials in animation tests.

#include <string>
#include <vector>

#include "engine/render/tintable.h"
#include "engine/scene/component.h"

namespace wheelie_test {

struct TintProbe : engine::Cloneable<TintProbe>, engine::Tintable {
    engine::Color color = engine::Color::White();
    engine::Color tint() const override { return color; }
    void SetTint(engine::Color c) override { color = c; }
};

/// Records the operations called on it, as animation events and delayed calls do.
struct OperationLog : engine::Cloneable<OperationLog> {
    std::vector<std::string> calls;
    bool CallOperation(std::string_view name) override {
        calls.emplace_back(name);
        return true;
    }
    int Count(std::string_view name) const {
        int n = 0;
        for (auto& c : calls) n += c == name;
        return n;
    }
};

}  // namespace wheelie_test
