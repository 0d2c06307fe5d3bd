#pragma once
// The riding scene's race HUD, built from UI widgets: the start prompt, the countdown, the
// timer and checkpoint texts, the result and lose prompts. Their buttons call the race manager
// through the bike selection.

namespace engine {
class GameObject;
class World;
}  // namespace engine
namespace hud {
class Selected_Car_UI;
}

namespace content {

/// Adds the HUD controller to `manager` and builds its widgets on a new screen canvas; its
/// current-bike link (theCS) is left to the caller.
hud::Selected_Car_UI& BuildRaceHud(engine::World& world, engine::GameObject& manager);

}  // namespace content
