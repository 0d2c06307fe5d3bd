#include "vehicle/drive_rules.h"

#include <cmath>

#include "engine/math.h"

namespace vehicle {

using engine::Clamp;
using engine::Lerp;

float NextMotorRPM(float motorRPM, float wheelRPM, float gearRatio) {
    const float rpm = 0.95f * motorRPM + 0.05f * std::fabs(wheelRPM * gearRatio);
    return rpm > kRpmCeiling ? kRpmDropTo : rpm;
}

float SteerAngle(float steer, float maxSteer, float speed, float maxSteerAngle) {
    // A tuning with maxSteerAngle below 1 would make the clamp range empty; hold it at 1.
    const float top = maxSteerAngle > 1 ? maxSteerAngle : 1;
    const float divisor = maxSteerAngle > 0 ? Clamp(speed / maxSteerAngle, 1.0f, top) : 1.0f;
    return steer * maxSteer / divisor;
}

float NextWheelie(float wheelie, bool shifting, float speed, float dt, float speedWheelie,
                  float maxWheelie) {
    wheelie = Clamp(wheelie, 0.0f, maxWheelie);
    if (shifting) {
        // The boost only starts above speed 50; a stale boost flag at lower speed (a reset writes
        // speed 0) rises at the speed-50 rate instead of dividing by nothing.
        const float per50 = speed / 50;
        wheelie += speedWheelie * dt / (per50 > 1 ? per50 : 1);
    } else {
        wheelie = engine::MoveTowards(wheelie, 0, 2 * speedWheelie * dt * 1.3f);
    }
    // Only the start of the frame is held to the ceiling: a boost at the top still lifts a little.
    return wheelie;
}

float NextBrakeLight(float intensity, float accel, float speed) {
    return Lerp(intensity, accel < 0 || speed < 1 ? 8.0f : 0.0f, 0.1f);
}

float IdleBrakeTorque(float accel, float speed) {
    if (accel != 0)
        return 0;
    return std::fabs(speed) < kWalkingPace ? 6000.0f : kEngineBrakeTorque;
}

bool BelowSpeedLimit(float speed, int gear, float limitForward, float limitBackward) {
    return (speed < limitForward && gear > 0) || (speed < limitBackward && gear == 0);
}

}  // namespace vehicle
