#pragma once
// A speed instruction on one route node, obeyed by the AI rider when it reaches the node.

#include <cstdint>
#include <string_view>

#include "engine/component.h"

namespace ai {

enum class typeOfSpeed : int32_t {
    /// Full throttle from this node on.
    Increase = 0,
    /// Brake from this node on until the bike is down to a fifth of its speed limit.
    Decrease = 1,
    // The rest are valid level data that the rider ignores.
    ReverseInc = 2,
    ReverseDec = 3,
    DecReverseInc = 4,
    IncReverseDec = 5,
    BothInc = 6,
    BothDec = 7
};

class Node_Speed_Info : public engine::Cloneable<Node_Speed_Info> {
public:
    typeOfSpeed operation = typeOfSpeed::Increase;
    /// Length of the braking, seconds, as the rider's log reports it.
    float breakTime = 0;

    std::string_view type_name() const override { return "Node_Speed_Info"; }
};

}  // namespace ai
