/*
 * Keeps one of two areas visible and the HUD's route network in step with it. Start sets the
 * main-area state, and later each trigger exit chooses again through ShowOtherArea.
 */
#include "hud/city_changer.h"

#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/world.h"
#include "hud/selected_car_ui.h"

namespace hud {
using engine::Show;

void CityChanger::Start() {
    Show(otherArea, false);
    if (theSCUI)
        theSCUI->theMM = CityMM;
}

void CityChanger::OnTriggerExit(engine::Collider& other) {
    // Local space makes the test follow the volume's own rotation; an x of exactly 0 counts as the
    // main area.
    const engine::Vec3 p = transform().InverseTransformPoint(other.transform().position());
    engine::Log::Info("(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                      std::to_string(p.z) + ")");
    ShowOtherArea(p.x < 0);
}

void CityChanger::ShowOtherArea(bool other) {
    Show(otherArea, other);
    Show(City, !other);
    Show(CityMoveable, !other);
    Show(OffraodTunnel, !other);
    if (theSCUI)
        theSCUI->theMM = other ? otherAreaMM : CityMM;
}

void CityChanger::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(City);
    remap.Apply(CityMoveable);
    remap.Apply(OffraodTunnel);
    remap.Apply(otherArea);
    remap.Apply(theSCUI);
}

}  // namespace hud
