#pragma once
// Conversions between the engine's types and OpenAL's. Backend-private.

#include <AL/al.h>

#include <algorithm>

#include "engine/core/math.h"

namespace engine::al {

/// Our space is left-handed (Z forward); OpenAL's is right-handed (-Z forward): flip Z.
inline void ToAl(Vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

/// OpenAL Soft's "high-pass" is a low shelf around 250 Hz whose skirt falls at 12 dB per octave.
/// A shelf gain of (250 / cut-off)² puts the -3 dB point of that skirt at the cut-off, so the
/// filter behaves as a second-order high-pass from 250 Hz up to about 7.9 kHz, where the
/// library's -60 dB floor on the shelf gain stops it.
inline constexpr float kHighPassReferenceHz = 250.0f;
inline float HighPassGainLf(float cutoff_hz) {
    if (cutoff_hz <= kHighPassReferenceHz)
        return 1.0f;
    const float r = kHighPassReferenceHz / cutoff_hz;
    return std::clamp(r * r, 0.001f, 1.0f);
}

}  // namespace engine::al
