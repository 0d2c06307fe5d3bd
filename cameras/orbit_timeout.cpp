/*
 * Ends a dragged orbit some time after the finger lifts, with the timer and flag kept by the
 * caller between frames.
 */
#include "cameras/orbit_timeout.h"

#include "cameras/zelnor_pan.h"

namespace cameras {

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
    // Setting the flag makes later calls return early, so true is reported once.
    stopped = true;
    if (pan)
        pan->xVal = pan->yVal = 0;
    return true;
}

}  // namespace cameras
