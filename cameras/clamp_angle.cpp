#include "cameras/clamp_angle.h"

#include "engine/core/math.h"

namespace cameras {

float ClampAngle(float angle, float min, float max) {
    angle = engine::Repeat(angle, 360);
    min = engine::Repeat(min, 360);
    max = engine::Repeat(max, 360);

    // Folding each value above 180 by a half turn lets one comparison serve both sides of 0;
    // folding exactly one of the pair flips the comparison.
    bool inverse = false;
    float folded_min = min, folded = angle;
    if (min > 180) {
        inverse = !inverse;
        folded_min -= 180;
    }
    if (angle > 180) {
        inverse = !inverse;
        folded -= 180;
    }
    if (!(inverse ? folded < folded_min : folded > folded_min))
        angle = min;

    inverse = false;
    float folded_max = max;
    folded = angle;
    if (angle > 180) {
        inverse = !inverse;
        folded -= 180;
    }
    if (max > 180) {
        inverse = !inverse;
        folded_max -= 180;
    }
    if (!(inverse ? folded > folded_max : folded < folded_max))
        angle = max;
    return angle;
}

}  // namespace cameras
