/*
 * Each late update compares the bike's side of the border with the area shown and switches the
 * area on a mismatch.
 */
#include "content/area_keeper.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "hud/city_changer.h"
#include "hud/selected_car_ui.h"
#include "vehicle/bike_control.h"

namespace content {

void AreaKeeper::LateUpdate() {
    const vehicle::BikeControl* bike = theSCUI ? theSCUI->selectedCar.get() : nullptr;
    hud::CityChanger* border = changer.get();
    if (!bike || !border || !border->otherArea)
        return;
    const float x = border->transform().InverseTransformPoint(bike->transform().position()).x;
    const bool other_shown = border->otherArea->active_self();
    // With reach 70, x = -80 shows the other area, 80 hides it, and -70 to 70 changes nothing.
    if (x < -reach && !other_shown)
        border->ShowOtherArea(true);
    else if (x > reach && other_shown)
        border->ShowOtherArea(false);
}

// A new Ref field needs its own line here.
void AreaKeeper::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(changer);
    remap.Apply(theSCUI);
}

}  // namespace content
