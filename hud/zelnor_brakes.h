#pragma once
// A bike's tail-light glow and light trails follow its throttle: every flare under
// `brakeLights` takes the throttle value as its brightness, and the trails under `trailLights`
// show only while the throttle is open. Sits on the bike, next to its BikeControl.

#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class LensFlare;
class TrailRenderer;
}  // namespace engine
namespace vehicle {
class BikeControl;
}

namespace hud {

class Zelnor_Brakes : public engine::Cloneable<Zelnor_Brakes> {
public:
    /// Parent of the tail-light flares; may be empty.
    engine::Ref<engine::GameObject> brakeLights;
    /// Parent of the light-trail renderers; may be empty.
    engine::Ref<engine::GameObject> trailLights;
    /// The bike on this object, taken at start.
    engine::Ref<vehicle::BikeControl> bike;
    /// Collected at start from the children of the two parents.
    std::vector<engine::Ref<engine::LensFlare>> allFlares;
    std::vector<engine::Ref<engine::TrailRenderer>> allTrails;

    void Start() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "Zelnor_Brakes"; }
};

}  // namespace hud
