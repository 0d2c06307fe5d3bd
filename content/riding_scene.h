#pragma once
// The riding scene (build index 2): the city district, its sky and sun, the bikes and the HUD.

namespace engine {
class World;
}

namespace content {

void BuildRidingScene(engine::World& world);

}  // namespace content
