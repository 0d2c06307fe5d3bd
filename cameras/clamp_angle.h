#pragma once
// The clamp both chase cameras use for wrapped angles (pan pitch and yaw limits).

namespace cameras {

/// Limits `angle` to min … max, all in degrees and read modulo 360; the result is in 0 … 360
/// (so −20 comes back as 340). An angle outside the range goes to the nearer bound, except that
/// the half-turn fold treats 180 itself as lying below the range.
float ClampAngle(float angle, float min, float max);

}  // namespace cameras
