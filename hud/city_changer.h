#pragma once
// A trigger volume on the border between two areas of the level. Whatever leaves it decides the
// area: leaving towards the volume's local −x side shows the second area, towards +x the main
// one; the HUD's route network follows the shown area.

#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "hud/road_network.h"

namespace hud {

class Selected_Car_UI;

class CityChanger final : public engine::Cloneable<CityChanger> {
public:
    /// Editor: the main area's geometry, its movable objects, and an optional tunnel shown and
    /// hidden with it.
    engine::Ref<engine::GameObject> City;
    engine::Ref<engine::GameObject> CityMoveable;
    engine::Ref<engine::GameObject> OffraodTunnel;
    /// Editor: the second area.
    engine::Ref<engine::GameObject> otherArea;
    /// Editor: the route networks of the two areas.
    engine::Ref<RoadNetwork> CityMM;
    engine::Ref<RoadNetwork> otherAreaMM;
    /// Editor: the HUD controller whose route network is switched.
    engine::Ref<Selected_Car_UI> theSCUI;

    void Start() override;
    void OnTriggerExit(engine::Collider& other) override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "CityChanger"; }

    /// Shows the second area (or the main one) and points the HUD at its route network, as
    /// leaving the volume towards that side does.
    void ShowOtherArea(bool other);
};

}  // namespace hud
