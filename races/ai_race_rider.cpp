/*
 * Hands the rider's two object references to the remap, which updates them in place.
 */
#include "races/ai_race_rider.h"

#include "engine/scene/world.h"

namespace races {

void AIRaceRider::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(myPath);
    remap.Apply(curTarget);
}

}  // namespace races
