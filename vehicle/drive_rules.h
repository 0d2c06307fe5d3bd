#pragma once
// The arithmetic of the drive pass and the per-frame visuals, free of any scene object, so the
// component and its tests share one definition.

namespace vehicle {

/// Above this the engine RPM falls back to kRpmDropTo instead of being clamped.
inline constexpr float kRpmCeiling = 5500;
inline constexpr float kRpmDropTo = 5200;

/// Engine RPM after one step: eased 5 % towards |wheel RPM × ratio|; above 5500 it drops to 5200.
float NextMotorRPM(float motorRPM, float wheelRPM, float gearRatio);

/// Front-wheel steer angle (degrees): full lock up to speed `maxSteerAngle`, then divided by
/// speed / maxSteerAngle, never by more than maxSteerAngle.
float SteerAngle(float steer, float maxSteer, float speed, float maxSteerAngle);

/// Wheelie pitch after one frame of `dt` s: rises while boosting (faster at low speed, the rate at
/// speed 50 being the slowest start), otherwise falls back; always finite. The pitch is clamped to
/// 0 … maxWheelie before the frame's move, so a boost may end a frame up to one rise above it.
float NextWheelie(float wheelie, bool shifting, float speed, float dt, float speedWheelie,
                  float maxWheelie);

/// Brake-light intensity after one step: towards 8 while braking (`accel` < 0) or standing
/// (`speed` < 1), else towards 0, 10 % a step.
float NextBrakeLight(float intensity, float accel, float speed);

/// Speed (m/s × 3.2) below which an unbraked bike with no throttle is held still.
constexpr float kWalkingPace = 5;
/// Engine braking on each wheel of a bike rolling with no throttle: about 0.2 g.
constexpr float kEngineBrakeTorque = 100;

/// Brake torque on a wheel that is neither braked nor hand-braked: 0 under throttle; with no
/// throttle, 6000 to hold a parked bike (below walking pace either way), engine braking while it
/// rolls faster, so letting go slows it gently and only the brake stops it hard.
float IdleBrakeTorque(float accel, float speed);

/// The 2000 brake torque put on the driven wheel when the speed limiter cuts the engine.
inline constexpr float kLimiterBrake = 2000;

/// Whether the engine may push at this speed and gear: below the forward limit in gears 1 and up,
/// below the backward limit in gear 0.
bool BelowSpeedLimit(float speed, int gear, float limitForward, float limitBackward);

}  // namespace vehicle
