/*
 * Eases three engine layer volumes by a fixed fraction per call, so fade speed follows the call
 * rate, not elapsed time.
 */
#include "vehicle/engine_sound_mix.h"

#include "engine/core/math.h"

namespace vehicle {

using engine::Lerp;

void EngineSoundMix::Reset(float idleVolume, float lowVolume, float highVolume) {
    idle = idleVolume;
    low = lowVolume;
    high = highVolume;
}

void EngineSoundMix::StepIdle() {
    idle = Lerp(idle, 0.5f, 0.1f);
    low = Lerp(low, 0.5f, 0.1f);
    high = Lerp(high, 0.0f, 0.1f);
}

void EngineSoundMix::StepRiding(float pitch, bool rising) {
    // At pitch 1.3 the target is 0.5, matching StepIdle.
    idle = Lerp(idle, 1.8f - pitch, 0.1f);
    low = Lerp(low, rising ? 0.0f : 0.5f, 0.2f);
    high = Lerp(high, rising ? 1.0f : 0.0f, 0.2f);
}

}  // namespace vehicle
