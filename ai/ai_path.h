#pragma once
// An AI route: an ordered chain of node objects in riding order. The object of the node at
// index k is named "Node_" + k; readers learn a node's index from the text after the first five
// characters of its name, and the rider's route markers follow the same scheme.

#include <string_view>

#include "engine/core/math.h"
#include "races/route_chain.h"

namespace ai {

/// Prefix of every node name; the number after it is the node's index.
inline constexpr std::string_view kNodePrefix = "Node_";
using races::kNodePrefixLength;
using races::NodeNumber;

class AI_Path : public engine::Cloneable<AI_Path, races::RouteChain> {
public:
    /// Drawing colour of the chain in level tools.
    engine::Color lineColor{1, 1, 1, 1};

    std::string_view type_name() const override { return "AI_Path"; }
};

}  // namespace ai
