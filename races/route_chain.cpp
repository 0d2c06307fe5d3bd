/*
 * Reads a node's index from its object's name and remaps the chain's node references.
 */
#include "races/route_chain.h"

#include <charconv>

#include "engine/scene/world.h"

namespace races {

int NodeNumber(std::string_view name, int fallback) {
    if (name.size() <= kNodePrefixLength)
        return fallback;
    const std::string_view digits = name.substr(kNodePrefixLength);
    int n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Text after the digits voids the number: "Node_12" gives 12, "Node_12a" gives the fallback.
    if (error != std::errc() || end != digits.data() + digits.size())
        return fallback;
    return n;
}

void RouteChain::RemapRefs(const engine::RefRemap& remap) {
    for (auto& node : nodes) remap.Apply(node);
}

}  // namespace races
