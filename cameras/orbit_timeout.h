#pragma once
// The orbit time-out both chase cameras share: after the finger lifts, a dragged orbit holds
// for a while before the camera goes back to its own view.

namespace cameras {

class Zelnor_Pan;

/// Counts `timer` down by `dt` while nobody drags `pan` (a finger on it winds the timer back to
/// `reset_time`). On the step it runs out, sets `stopped`, clears the pan's movement and returns
/// true; once `stopped`, does nothing. `pan` may be null.
bool OrbitTimedOut(Zelnor_Pan* pan, float reset_time, float dt, float& timer, bool& stopped);

}  // namespace cameras
