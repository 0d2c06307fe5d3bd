#pragma once
// An AI route: an ordered chain of node objects in riding order. The object of the node at
// index k is named "Node_" + k; readers learn a node's index from the text after the first five
// characters of its name, and the rider's route markers follow the same scheme.

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace ai {

/// Prefix of every node name; the number after it is the node's index.
inline constexpr std::string_view kNodePrefix = "Node_";
/// Length of the prefix every node and route-marker name starts with.
inline constexpr size_t kNodePrefixLength = 5;

/// The number after the first five characters of `name`, or `fallback` when there is none.
int NodeNumber(std::string_view name, int fallback);

class AI_Path : public engine::Cloneable<AI_Path> {
public:
    /// Drawing colour of the chain in level tools.
    engine::Color lineColor{1, 1, 1, 1};
    /// The route's nodes in riding order.
    std::vector<engine::Ref<engine::GameObject>> nodes;

    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "AI_Path"; }
};

}  // namespace ai
