/*
 * Start gathers the effects once, and Update pushes the bike's accel value into them each frame.
 * Children added under either parent later are not picked up until Start runs again. Without a
 * bike, the effects keep their last state.
 */
#include "hud/zelnor_brakes.h"

#include "engine/render/lens_flare.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/world.h"
#include "vehicle/bike_control.h"

namespace hud {

void Zelnor_Brakes::Start() {
    bike = game_object().GetComponent<vehicle::BikeControl>();
    allFlares.clear();
    allTrails.clear();
    if (brakeLights)
        for (auto* f : brakeLights->GetComponentsInChildren<engine::LensFlare>(true))
            allFlares.push_back(f);
    if (trailLights)
        for (auto* t : trailLights->GetComponentsInChildren<engine::TrailRenderer>(true))
            allTrails.push_back(t);
}

void Zelnor_Brakes::Update() {
    const vehicle::BikeControl* b = bike.get();
    if (!b)
        return;
    const float a = b->accel;
    // Braking makes the value negative; what that looks like is the flare's business.
    for (auto& f : allFlares)
        if (f)
            f->brightness = a;
    // SetActive is called only when the state changes; an accel of exactly 0 hides the trails, as
    // negative values do.
    for (auto& t : allTrails)
        if (t && t->game_object().active_self() != (a > 0))
            t->game_object().SetActive(a > 0);
}

void Zelnor_Brakes::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(brakeLights);
    remap.Apply(trailLights);
    remap.Apply(bike);
    for (auto& f : allFlares) remap.Apply(f);
    for (auto& t : allTrails) remap.Apply(t);
}

}  // namespace hud
