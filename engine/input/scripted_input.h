#pragma once
// Replays a timeline of input for headless runs and tests.
//
// One event a line: time in seconds of real (unscaled) time since start, the target, the value.
//   0.0  key:Up            1          key held (1) or released (0); names as in KeyFromName
//   0.5  axis:Horizontal   -0.5       axis value; "none" gives the axis back to the devices
//   1.0  pad:A             1          gamepad button
//   1.0  padaxis:LeftX     0.3        gamepad axis
//   2.0  control:throttle  1          on-screen control held by name (kControlNames)
//   3.0  pointer:1         down 100 200   pointer id, phase (down, move, up), x y in pixels
// '#' starts a comment anywhere on a line; blank lines are ignored. Lines end in LF, CRLF or CR.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/subsystem.h"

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

/// Timelines longer than these are refused rather than read: a line in bytes, a file in bytes.
inline constexpr size_t kMaxTimelineLine = 4096;
inline constexpr size_t kMaxTimelineBytes = size_t{16} << 20;

struct InputTimeline {
    std::vector<InputEvent> events;  // sorted by time, stable
    /// Parses timeline text; on failure `error` names the line and what is wrong.
    static std::optional<InputTimeline> Parse(std::string_view text, std::string& error);
    /// Reads and parses the timeline file at `path`, a piece at a time. Anything but a regular
    /// file (a folder, a pipe, a device) is refused without reading; so is a file or a line
    /// over the limits. On failure `error` starts with the path.
    static std::optional<InputTimeline> Load(const std::string& path, std::string& error);
};

/// Parses timeline text fed in pieces of any size; Parse and Load are built on it.
class TimelineReader {
public:
    /// Takes the next bytes; false once the text is known to be bad (see error()).
    bool Feed(std::string_view bytes);
    /// Ends the text: the timeline, or nullopt when it is bad.
    std::optional<InputTimeline> Finish();
    /// What is wrong, naming the line; empty while all is well.
    const std::string& error() const { return error_; }

private:
    bool EndLine();
    bool ParseLine(std::string_view line);
    bool Fail(const std::string& why);

    InputTimeline timeline_;
    std::string line_;
    bool after_cr_ = false;
    int number_ = 0;
    size_t bytes_ = 0;
    std::string error_;
};

/// `text` as a one-line quotable string: control bytes, NUL included, as \xHH, quotes and
/// backslashes escaped; cut with "..." past `max` bytes.
std::string QuoteForLog(std::string_view text, size_t max = 120);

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
