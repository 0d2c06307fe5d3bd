#pragma once
// The orbit both chase cameras share: the drag turns the camera's pivot, and after the finger
// lifts the orbit holds for a while before the camera goes back to its own view.

namespace engine {
class Transform;
}

namespace cameras {

class Zelnor_Pan;

/// One frame of a dragged orbit: eases `panner` (at `pan_speed`, over `dt` seconds) towards a
/// turn by the pan's sideways movement, its pitch held to −20 … 30 degrees. Returns that turn in
/// degrees. `pan` may be null.
float TurnPanner(engine::Transform& panner, const Zelnor_Pan* pan, float dt, float pan_speed);

/// Counts `timer` down by `dt` while nobody drags `pan` (a finger on it winds the timer back to
/// `reset_time`). On the step it runs out, sets `stopped`, clears the pan's movement and returns
/// true; once `stopped`, does nothing. `pan` may be null.
bool OrbitTimedOut(Zelnor_Pan* pan, float reset_time, float dt, float& timer, bool& stopped);

}  // namespace cameras
