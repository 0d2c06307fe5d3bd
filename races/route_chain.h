#pragma once
// An ordered chain of route nodes as the race code reads it. The AI route (ai::AI_Path) is one;
// the race code sits below the AI code and reaches the route through this base. The object of
// the node at index k is named with a five-character prefix and k ("Node_12"); readers learn a
// node's index from the text after those five characters.

#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace races {

/// Length of the prefix every node and route-marker name starts with.
inline constexpr size_t kNodePrefixLength = 5;
/// Tag of the rider's route markers.
inline constexpr std::string_view kPlayerPathTag = "Player_Path";

/// The number after the first five characters of `name`, or `fallback` when there is none.
int NodeNumber(std::string_view name, int fallback);

class RouteChain : public engine::Component {
public:
    /// The route's nodes in riding order.
    std::vector<engine::Ref<engine::GameObject>> nodes;

    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace races
