/*
 * Ties build indices 0, 1 and 2 to a scene name and a builder function each; the riding scene is
 * named "Day".
 */
#include "content/scenes.h"

#include "content/garage_scene.h"
#include "content/riding_scene.h"
#include "content/start_scene.h"
#include "engine/world.h"

namespace content {

void RegisterScenes(engine::World& world) {
    auto& scenes = world.scenes();
    scenes.Register(kStartScene, "start", BuildStartScene);
    scenes.Register(kGarageScene, "garage", BuildGarageScene);
    scenes.Register(kRidingScene, "Day", BuildRidingScene);
}

}  // namespace content
