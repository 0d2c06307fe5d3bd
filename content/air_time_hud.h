#pragma once
// The riding HUD's air-time display and jump reward pop-up.

namespace engine {
class GameObject;
class World;
}  // namespace engine
namespace hud {
class ZelCam_3d_Air;
}

namespace content {

/// Builds the display's widgets under `game_ui` (hidden with the rest of the ride's HUD in photo
/// mode) and its component on an object of its own, whose payouts outlive a hidden HUD.
hud::ZelCam_3d_Air& BuildAirTimeHud(engine::World& world, engine::GameObject& game_ui);

}  // namespace content
