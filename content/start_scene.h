#pragma once
// The start scene (build index 0): title, a bike and the start-up splash; it leads into the
// garage after its timers. Also the place where the interstitial wrapper is made, once per run.

namespace engine {
class World;
}

namespace content {

void BuildStartScene(engine::World& world);

}  // namespace content
