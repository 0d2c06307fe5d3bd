#pragma once
// The shared economy objects a scene carries: the wallet, the best times and the shop with its
// prices. The wallet and the best times keep the first of themselves across scene loads.

namespace engine {
class World;
}

namespace content {

void BuildEconomy(engine::World& world);

}  // namespace content
