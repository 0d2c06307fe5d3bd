#include "content/scenes.h"

#include "content/riding_scene.h"
#include "engine/world.h"

namespace content {

void RegisterScenes(engine::World& world) {
    auto& scenes = world.scenes();
    scenes.Register(kStartScene, "start", [](engine::World&) {});
    scenes.Register(kGarageScene, "garage", [](engine::World&) {});
    scenes.Register(kRidingScene, "riding", BuildRidingScene);
}

}  // namespace content
