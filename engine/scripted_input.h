#pragma once
// Replays a timeline of input for headless runs and tests.
//
// One event a line: time in seconds of real (unscaled) time since start, the target, the value.
//   0.0  key:Up            1          key held (1) or released (0); names as in KeyFromName
//   0.5  axis:Horizontal   -0.5       axis value; "none" gives the axis back to the devices
//   1.0  pad:A             1          gamepad button
//   1.0  padaxis:LeftX     0.3        gamepad axis
//   2.0  control:throttle  1          on-screen control held by name
//   3.0  pointer:1         down 100 200   pointer id, phase (down, move, up), x y in pixels
// Blank lines and lines starting with '#' are ignored.

#include <optional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/subsystem.h"

namespace engine {

class World;

struct InputEvent {
    double time = 0;
    enum class Kind { kKey, kAxis, kPadButton, kPadAxis, kControl, kPointer } kind = Kind::kKey;
    Key key = Key::kNone;
    std::string name;  // axis or control name
    int index = 0;     // pad button / axis, pointer id
    float value = 0;   // held (0/1), axis value (NaN: release the override)
    PointerPhase phase = PointerPhase::kDown;
    Vec2 position;
};

struct InputTimeline {
    std::vector<InputEvent> events;  // sorted by time, stable
    /// Parses timeline text; on failure `error` names the line and what is wrong.
    static std::optional<InputTimeline> Parse(const std::string& text, std::string& error);
};

class ScriptedInput : public Subsystem {
public:
    ScriptedInput(World& world, InputTimeline timeline);
    void BeginFrame() override;
    /// Whether every event has been applied.
    bool finished() const { return next_ >= timeline_.events.size(); }

private:
    World& world_;
    InputTimeline timeline_;
    size_t next_ = 0;
};

}  // namespace engine
