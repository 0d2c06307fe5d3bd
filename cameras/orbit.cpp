/*
 * Turns the camera's pivot by the drag and ends an orbit that is no longer dragged. The timer and
 * the stopped flag belong to the caller, who must pass the same two every frame.
 */
#include "cameras/orbit.h"

#include "cameras/clamp_angle.h"
#include "cameras/zelnor_pan.h"
#include "engine/math.h"
#include "engine/transform.h"

namespace cameras {

float TurnPanner(engine::Transform& panner, const Zelnor_Pan* pan, float dt, float pan_speed) {
    const float turn = (pan ? pan->xVal : 0) * dt * 10;
    const engine::Vec3 e = panner.euler_angles();
    const engine::Vec3 wanted = e + engine::Vec3{0, turn, 0};
    // The bounds wrap, −20 being read as 340: a pitch of 350 stays, 330 becomes 340.
    const float pitch = ClampAngle(wanted.x, -20, 30);
    const float rate = dt * pan_speed;
    // Only part of the turn is made per frame: with xVal 5, dt 0.02 and pan_speed 10 the turn is 1
    // degree and the rate 0.2.
    panner.SetRotation(engine::Quat::Euler(engine::LerpAngle(e.x, pitch, rate),
                                           engine::LerpAngle(e.y, wanted.y, rate),
                                           engine::LerpAngle(e.z, wanted.z, rate)));
    return turn;
}

bool OrbitTimedOut(Zelnor_Pan* pan, float reset_time, float dt, float& timer, bool& stopped) {
    if (stopped)
        return false;
    if (pan && pan->touching) {
        timer = reset_time;
        return false;
    }
    timer -= dt;
    if (timer > 0)
        return false;
    timer = 0;
    stopped = true;
    if (pan)
        pan->xVal = pan->yVal = 0;
    return true;
}

}  // namespace cameras
