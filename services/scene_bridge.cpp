/*
 * Waits inside a routine, so the start scene keeps running until the load is requested.
 */
#include "services/scene_bridge.h"

#include "engine/world.h"

namespace services {

void SceneBridge::Start() {
    StartRoutine(LoadGarage());
}

engine::Routine SceneBridge::LoadGarage() {
    co_await engine::WaitSeconds(kWait);
    world().LoadSceneAsync(kGarageScene);
}

}  // namespace services
