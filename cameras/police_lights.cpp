/*
 * Flashes two groups of lights in turn from a clock that restarts whenever the lights are
 * switched.
 */
#include "cameras/police_lights.h"

#include <cmath>

#include "engine/render/light.h"
#include "engine/scene/world.h"

namespace cameras {

void Police_Lights::Start() {
    Show(activeLight ? 0 : -1);
}

void Police_Lights::TurnLights(bool on) {
    activeLight = on;
    clock_ = 0;
    // −1 matches neither remainder of i % 2, so both groups go dark.
    Show(on ? 0 : -1);
}

void Police_Lights::Update() {
    if (!activeLight)
        return;
    clock_ += world().time().delta();
    // At a flashRate of 6, 0.5 s gives step 3, which lights the odd entries.
    Show(static_cast<int>(std::floor(clock_ * flashRate)) % 2);
}

void Police_Lights::Show(int lit_group) {
    for (size_t i = 0; i < lights.size(); ++i)
        if (engine::Light* l = lights[i].get())
            l->intensity = static_cast<int>(i % 2) == lit_group ? intensity : 0;
}

}  // namespace cameras
