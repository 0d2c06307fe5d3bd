#pragma once
// The garage (build index 1), for now a plain screen: free ride, and a rewarded video to try the
// advert paths.

namespace engine {
class World;
}

namespace content {

void BuildGarageScene(engine::World& world);

}  // namespace content
