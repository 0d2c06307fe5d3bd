/*
 * Reads a text timeline of input events and plays it back into the world's Input as the clock
 * passes each event's time. Parse goes line by line and gives up at the first bad one, so the
 * caller gets a whole timeline or none. Its result is sorted by time, and BeginFrame relies on
 * that: it walks the list with one cursor that only moves forward and stops at the first event not
 * yet due.
 */
#include "engine/scripted_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/world.h"

namespace engine {
namespace {

// A name's position becomes InputEvent::index, which BeginFrame casts straight to GamepadButton,
// so this order has to match the enum: "X" is 2.
constexpr std::string_view kPadButtons[] = {"A", "B", "X", "Y", "Back", "Start", "LeftShoulder",
                                            "RightShoulder", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
// Cast to GamepadAxis in the same way, so the order counts here too.
constexpr std::string_view kPadAxes[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};

template <size_t N>
int IndexOf(const std::string_view (&names)[N], std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

template <class T>
bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    // The whole word must be a finite number: "0.5s" stops short of the end, and from_chars itself
    // would accept "inf" and "nan".
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseFloat(const std::string& s, float& out) { return ParseNumber(s, out); }
// 0 and 1 are exact in a float, so == is enough; "1.0" passes and "0.5" does not.
bool ParseHeld(const std::string& s, float& out) { return ParseFloat(s, out) && (out == 0 || out == 1); }

}  // namespace

std::optional<InputTimeline> InputTimeline::Parse(const std::string& text, std::string& error) {
    InputTimeline timeline;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = "input line " + std::to_string(number) + ": " + why + " (\"" + line + "\")";
        return std::nullopt;
    };
    while (std::getline(lines, line)) {
        ++number;
        // getline cuts only the newline; dropping the carriage return of a Windows line end keeps
        // it out of the quoted error text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Words read with >> are never empty, so w[0][0] exists. A # later in a line starts no
        // comment: it is read as one more value.
        if (w.empty() || w[0][0] == '#') continue;
        if (w.size() < 3) return fail("expected: time target value");
        InputEvent e;
        double t;
        if (!ParseNumber(w[0], t) || t < 0) return fail("bad time '" + w[0] + "'");
        e.time = t;
        // Splits at the first colon, so a control name may hold one itself: control:a:b is named
        // a:b.
        size_t colon = w[1].find(':');
        if (colon == std::string::npos) return fail("target needs a kind, as in key:Up");
        std::string kind = w[1].substr(0, colon), name = w[1].substr(colon + 1);
        if (name.empty()) return fail("target has no name");
        if (kind == "key") {
            e.kind = InputEvent::Kind::kKey;
            e.key = KeyFromName(name);
            if (e.key == Key::kNone) return fail("unknown key '" + name + "'");
            if (w.size() != 3 || !ParseHeld(w[2], e.value)) return fail("key value must be 0 or 1");
        } else if (kind == "axis") {
            e.kind = InputEvent::Kind::kAxis;
            e.name = name;
            if (w.size() != 3) return fail("axis takes one value");
            // NaN stands for releasing the axis; ParseFloat refuses a typed nan, so this word is
            // the only way to get it.
            if (w[2] == "none") e.value = NAN;
            else if (!ParseFloat(w[2], e.value) || e.value < -1 || e.value > 1)
                return fail("axis value must be in -1 … 1 or none");
        } else if (kind == "pad") {
            e.kind = InputEvent::Kind::kPadButton;
            e.index = IndexOf(kPadButtons, name);
            if (e.index < 0) return fail("unknown gamepad button '" + name + "'");
            if (w.size() != 3 || !ParseHeld(w[2], e.value)) return fail("button value must be 0 or 1");
        } else if (kind == "padaxis") {
            e.kind = InputEvent::Kind::kPadAxis;
            e.index = IndexOf(kPadAxes, name);
            if (e.index < 0) return fail("unknown gamepad axis '" + name + "'");
            if (w.size() != 3 || !ParseFloat(w[2], e.value) || e.value < -1 || e.value > 1)
                return fail("axis value must be in -1 … 1");
        } else if (kind == "control") {
            e.kind = InputEvent::Kind::kControl;
            e.name = name;
            if (w.size() != 3 || !ParseHeld(w[2], e.value)) return fail("control value must be 0 or 1");
        } else if (kind == "pointer") {
            e.kind = InputEvent::Kind::kPointer;
            auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), e.index);
            if (ec != std::errc() || ptr != name.data() + name.size() || e.index < 0)
                return fail("pointer id must be a whole number");
            if (w.size() != 5) return fail("pointer takes: down|move|up x y");
            if (w[2] == "down") e.phase = PointerPhase::kDown;
            else if (w[2] == "move") e.phase = PointerPhase::kMove;
            else if (w[2] == "up") e.phase = PointerPhase::kUp;
            else return fail("pointer phase must be down, move or up");
            if (!ParseFloat(w[3], e.position.x) || !ParseFloat(w[4], e.position.y))
                return fail("bad pointer position");
        } else {
            return fail("unknown target kind '" + kind + "'");
        }
        timeline.events.push_back(e);
    }
    // Lines may come in any time order. The stable sort keeps events of equal time as written, so
    // a down and an up at 2.0 are not swapped.
    std::stable_sort(timeline.events.begin(), timeline.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return timeline;
}

ScriptedInput::ScriptedInput(World& world, InputTimeline timeline)
    : world_(world), timeline_(std::move(timeline)) {}

void ScriptedInput::BeginFrame() {
    Input& in = world_.input();
    double now = world_.time().unscaled_time();
    // The small slack lets an event at 0.5 fire when the clock has reached only 0.4999999999,
    // instead of a frame later. After a long frame, the events that fell due meanwhile are all
    // applied in this one call, in order.
    while (next_ < timeline_.events.size() && timeline_.events[next_].time <= now + 1e-9) {
        const InputEvent& e = timeline_.events[next_++];
        switch (e.kind) {
            case InputEvent::Kind::kKey: in.SetKey(e.key, e.value != 0); break;
            case InputEvent::Kind::kAxis: in.SetAxisOverride(e.name, e.value); break;
            case InputEvent::Kind::kPadButton: in.SetGamepadButton(static_cast<GamepadButton>(e.index), e.value != 0); break;
            case InputEvent::Kind::kPadAxis: in.SetGamepadAxis(static_cast<GamepadAxis>(e.index), e.value); break;
            case InputEvent::Kind::kControl: in.SetControl(e.name, e.value != 0); break;
            case InputEvent::Kind::kPointer: in.PushPointer({e.index, e.phase, e.position}); break;
        }
    }
}

}  // namespace engine
