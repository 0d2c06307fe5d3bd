#pragma once
// Tuning values of one bike: set per bike in its template; the garage upgrades and the AI rider
// rewrite some of them at run time.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "vehicle/bike_records.h"

namespace vehicle {

struct BikeSetting {
    /// Sets the bike upright when it lies on its side at low speed.
    bool autoReset = true;
    /// Surface types by collider tag, matched in order.
    std::vector<HitGround> hitGround;
    /// Rider model node (read by the cameras); may be empty.
    engine::Ref<engine::GameObject> bikerMan;
    /// Camera anchor points (read by the cameras).
    std::vector<engine::Ref<engine::GameObject>> cameraSwitchView;
    /// Panning pivot of the follow camera; may be empty.
    engine::Ref<engine::GameObject> CameraPanner;
    /// Visual body node that leans and pitches; required for the per-frame visuals.
    engine::Ref<engine::GameObject> MainBody;
    /// Handlebar node; may be empty (the handlebar then does not turn).
    engine::Ref<engine::GameObject> bikeSteer;

    /// Wheelie ceiling, degrees.
    float maxWheelie = 40;
    /// Wheelie rate, degrees per second at speed 50.
    float speedWheelie = 30;
    /// Rear grip divisor aimed at while braking with throttle (a slide).
    float slipBrake = 3;
    /// Suspension spring, N/m.
    float springs = 35000;
    /// Suspension damper, N·s/m.
    float dampers = 4000;
    /// Engine torque base, N·m.
    float bikePower = 120;
    /// Torque multiplier for forward riding.
    float multiplier_speed = 1;
    /// Torque multiplier in effect; rewritten every physics step.
    float temp_multiplier_speed = 1;
    /// Torque base while the boost is charged, N·m.
    float shiftPower = 150;
    /// Brake torque, N·m.
    float brakePower = 8000;
    /// Tyre forces act this far above the contact, m.
    float forceAppDistance = 0.125f;
    /// Centre of mass of the rigid body, local m.
    engine::Vec3 shiftCentre{0, -0.6f, 0};
    /// Front steer angle at full input, degrees; also the speed divisor of steering.
    float maxSteerAngle = 30;
    /// Lean per degree of handlebar.
    float maxTurn = 1.5f;
    /// Automatic gearbox thresholds, RPM.
    float shiftDownRPM = 1500;
    float shiftUpRPM = 4000;
    /// Idle RPM.
    float idleRPM = 700;
    /// Tyre friction stiffness factor.
    float stiffness = 1;
    /// Automatic gearbox.
    bool automaticGear = true;
    /// Gear ratios; index 0 is reverse (negative). At least one entry.
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};
    /// Top speed in gear 0 and in the forward gears (bike speed units).
    float LimitBackwardSpeed = 60;
    float LimitForwardSpeed = 220;
    /// Push down on the body per airborne wheel while neither wheel touches, N: shortens flights.
    float airDownForce = 10000;
};

}  // namespace vehicle
