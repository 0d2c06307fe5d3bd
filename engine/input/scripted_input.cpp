/*
 * Turns timeline text into a list of events sorted by time and replays it into the world's Input.
 * Text from memory or from a file goes through a TimelineReader, which cuts it into lines, checks
 * each one and appends an event for it, then sorts at the end. The first error stays in the reader
 * and makes later calls fail, so callers may check once, at Finish. ScriptedInput walks the
 * finished list with a cursor that moves only forward.
 */
#include "engine/input/scripted_input.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/scene/world.h"

namespace engine {
namespace {

// The order must follow GamepadButton: the index found here is stored in the event and cast back
// to the enum on replay.
constexpr std::string_view kPadButtons[] = {
    "A",      "B",        "X",        "Y",        "Back", "Start", "LeftShoulder", "RightShoulder",
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
static_assert(std::size(kPadButtons) == static_cast<size_t>(GamepadButton::kCount));
constexpr std::string_view kPadAxes[] = {"LeftX",  "LeftY",       "RightX",
                                         "RightY", "LeftTrigger", "RightTrigger"};
static_assert(std::size(kPadAxes) == static_cast<size_t>(GamepadAxis::kCount));
// Serves the error message only. The kinds accepted are the branches of ParseLine, so a new one
// belongs in both places.
constexpr std::string_view kKinds[] = {"key", "axis", "pad", "padaxis", "control", "pointer"};

template <size_t N>
int IndexOf(const std::string_view (&names)[N], std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

template <size_t N>
std::string Join(const std::string_view (&names)[N]) {
    std::string out;
    for (std::string_view name : names) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

std::string KeyNames() {
    std::string out;
    for (int i = 1; i < static_cast<int>(Key::kCount); ++i)
        out += (out.empty() ? "" : ", ") + std::string(KeyName(static_cast<Key>(i)));
    return out;
}

/// `why` for an unknown name: the name, quoted, and every name that would do.
std::string Unknown(std::string_view what, std::string_view name, std::string_view plural,
                    const std::string& allowed) {
    return "unknown " + std::string(what) + " '" + QuoteForLog(name, 40) + "' (" +
           std::string(plural) + ": " + allowed + ")";
}

template <class T>
bool ParseNumber(std::string_view s, T& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    // from_chars stops at the first character it cannot use, so `ptr == end` refuses "1.5x"; it
    // also reads "inf" and "nan", which isfinite refuses. `out` is looked at only after success,
    // which lets a caller pass an unset variable.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseFloat(std::string_view s, float& out) {
    return ParseNumber(s, out);
}
bool ParseHeld(std::string_view s, float& out) {
    return ParseFloat(s, out) && (out == 0 || out == 1);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The words are views into `line` and live no longer than its text. Blanks at either end or in a
// row give no empty words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

std::string QuoteForLog(std::string_view text, size_t max) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // `max` counts bytes of the input, so escapes can make the result longer than that. With
        // max 3, "abc" stays whole and "abcd" becomes "abc...".
        if (i == max)
            return out + "...";
        // Unsigned, so bytes from 0x80 up, as in UTF-8 text, pass through; as negative chars they
        // would test below 0x20 and index kHex out of range.
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Reads number_ and line_, so the line must be counted and not yet cleared when this runs. Returns
// false so that a check can end with `return Fail(...)`.
bool TimelineReader::Fail(const std::string& why) {
    error_ =
        "input line " + std::to_string(number_) + ": " + why + " (\"" + QuoteForLog(line_) + "\")";
    return false;
}

bool TimelineReader::Feed(std::string_view bytes) {
    if (!error_.empty())
        return false;
    // The total runs over all pieces, so the limit holds however the text is cut up.
    bytes_ += bytes.size();
    if (bytes_ > kMaxTimelineBytes) {
        error_ = "the timeline is larger than " + std::to_string(kMaxTimelineBytes >> 20) + " MiB";
        return false;
    }
    for (char c : bytes) {
        // CRLF is one line end; a lone CR (old Mac files) is one too.
        if (after_cr_ && c == '\n') {
            // after_cr_ outlives the call, so a CR ending one piece and an LF starting the next
            // still make one line end; otherwise an extra blank line would shift the numbers in
            // later errors.
            after_cr_ = false;
            continue;
        }
        after_cr_ = c == '\r';
        if (c == '\n' || c == '\r') {
            if (!EndLine())
                return false;
        } else if (line_.size() == kMaxTimelineLine) {
            // EndLine has not run for this line, so it is counted here. A line of exactly 4096
            // bytes is fine; one more byte fails.
            ++number_;
            return Fail("longer than " + std::to_string(kMaxTimelineLine) + " bytes");
        } else {
            line_ += c;
        }
    }
    return true;
}

std::optional<InputTimeline> TimelineReader::Finish() {
    if (error_.empty() && !line_.empty())
        EndLine();
    if (!error_.empty())
        return std::nullopt;
    // Lines may come in any time order. The sort is stable, so events at the same time replay as
    // written: a press and then a release at 2.0 keep that order.
    std::stable_sort(timeline_.events.begin(), timeline_.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    // Moves the events out, so one reader yields one timeline.
    return std::move(timeline_);
}

bool TimelineReader::EndLine() {
    ++number_;
    if (!ParseLine(line_))
        return false;
    line_.clear();
    return true;
}

bool TimelineReader::ParseLine(std::string_view line) {
    std::vector<std::string_view> w = Words(line.substr(0, line.find('#')));
    if (w.empty())
        return true;
    if (w.size() < 3)
        return Fail("expected: time target value");
    InputEvent e;
    double t;
    if (!ParseNumber(w[0], t) || t < 0)
        return Fail("bad time '" + QuoteForLog(w[0], 40) + "'");
    e.time = t;
    size_t colon = w[1].find(':');
    if (colon == std::string_view::npos)
        return Fail("target needs a kind, as in key:Up");
    std::string_view kind = w[1].substr(0, colon), name = w[1].substr(colon + 1);
    if (name.empty())
        return Fail("target has no name");
    if (kind == "key") {
        e.kind = InputEvent::Kind::kKey;
        e.key = KeyFromName(name);
        if (e.key == Key::kNone)
            return Fail(Unknown("key", name, "keys", KeyNames()));
        if (w.size() != 3 || !ParseHeld(w[2], e.value))
            return Fail("key value must be 0 or 1");
    } else if (kind == "axis") {
        e.kind = InputEvent::Kind::kAxis;
        if (IndexOf(kAxisNames, name) < 0)
            return Fail(Unknown("axis", name, "axes", Join(kAxisNames)));
        e.name = name;
        if (w.size() != 3)
            return Fail("axis takes one value");
        // "none" is the one way to a NaN here, as ParseFloat refuses "nan"; SetAxisOverride takes
        // NaN as removal.
        if (w[2] == "none")
            e.value = NAN;
        else if (!ParseFloat(w[2], e.value) || e.value < -1 || e.value > 1)
            return Fail("axis value must be in -1 … 1 or none");
    } else if (kind == "pad") {
        e.kind = InputEvent::Kind::kPadButton;
        e.index = IndexOf(kPadButtons, name);
        if (e.index < 0)
            return Fail(Unknown("gamepad button", name, "buttons", Join(kPadButtons)));
        if (w.size() != 3 || !ParseHeld(w[2], e.value))
            return Fail("button value must be 0 or 1");
    } else if (kind == "padaxis") {
        e.kind = InputEvent::Kind::kPadAxis;
        e.index = IndexOf(kPadAxes, name);
        if (e.index < 0)
            return Fail(Unknown("gamepad axis", name, "axes", Join(kPadAxes)));
        if (w.size() != 3 || !ParseFloat(w[2], e.value) || e.value < -1 || e.value > 1)
            return Fail("axis value must be in -1 … 1");
    } else if (kind == "control") {
        e.kind = InputEvent::Kind::kControl;
        if (IndexOf(kControlNames, name) < 0)
            return Fail(Unknown("control", name, "controls", Join(kControlNames)));
        e.name = name;
        if (w.size() != 3 || !ParseHeld(w[2], e.value))
            return Fail("control value must be 0 or 1");
    } else if (kind == "pointer") {
        e.kind = InputEvent::Kind::kPointer;
        auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), e.index);
        // An id too large for int sets `ec`, and "1.5" leaves `ptr` short of the end. Id 0 is
        // allowed and means the mouse.
        if (ec != std::errc() || ptr != name.data() + name.size() || e.index < 0)
            return Fail("pointer id must be a whole number");
        if (w.size() != 5)
            return Fail("pointer takes: down|move|up x y");
        if (w[2] == "down")
            e.phase = PointerPhase::kDown;
        else if (w[2] == "move")
            e.phase = PointerPhase::kMove;
        else if (w[2] == "up")
            e.phase = PointerPhase::kUp;
        else
            return Fail("pointer phase must be down, move or up");
        if (!ParseFloat(w[3], e.position.x) || !ParseFloat(w[4], e.position.y))
            return Fail("bad pointer position");
    } else {
        return Fail(Unknown("target kind", kind, "kinds", Join(kKinds)));
    }
    // Reached only after the line has passed its checks, so a refused line adds no event.
    timeline_.events.push_back(std::move(e));
    return true;
}

std::optional<InputTimeline> InputTimeline::Parse(std::string_view text, std::string& error) {
    TimelineReader reader;
    // The result can be ignored because Finish reports the same error.
    reader.Feed(text);
    auto timeline = reader.Finish();
    if (!timeline)
        error = reader.error();
    return timeline;
}

std::optional<InputTimeline> InputTimeline::Load(const std::string& path, std::string& error) {
    auto fail = [&](const std::string& why) -> std::optional<InputTimeline> {
        error = QuoteForLog(path, 400) + ": " + why;
        return std::nullopt;
    };
    // Non-blocking: opening a pipe nobody writes to must not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(std::string("cannot open the input file: ") + strerror(errno));
    // Closes the file on every return below, after the message has been built from errno.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the file read.
    if (fstat(fd, &st) != 0)
        return fail(std::string("cannot read the input file: ") + strerror(errno));
    if (S_ISDIR(st.st_mode))
        return fail("is a folder, not an input timeline file");
    if (!S_ISREG(st.st_mode))
        return fail("is not a regular file (a device, pipe or socket), not an input timeline file");
    // Refuses early by the size reported; Feed counts again, which covers a file that grows during
    // the read.
    if (static_cast<unsigned long long>(st.st_size) > kMaxTimelineBytes)
        return fail("is larger than the " + std::to_string(kMaxTimelineBytes >> 20) +
                    " MiB an input timeline may have");
    TimelineReader reader;
    std::vector<char> buffer(size_t{64} << 10);
    for (;;) {
        ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(std::string("cannot read the input file: ") + strerror(errno));
        if (n == 0)
            break;
        if (!reader.Feed({buffer.data(), static_cast<size_t>(n)}))
            return fail(reader.error());
    }
    auto timeline = reader.Finish();
    if (!timeline)
        return fail(reader.error());
    return timeline;
}

ScriptedInput::ScriptedInput(World& world, InputTimeline timeline)
    : world_(world), timeline_(std::move(timeline)) {}

// Must run after Input::BeginFrame in the same frame, which would clear the edges set here.
// Applies everything due at once, so a press at 1.00 and a release at 1.01 falling in one frame
// leave the key up with both edges set.
void ScriptedInput::BeginFrame() {
    Input& in = world_.input();
    double now = world_.time().unscaled_time();
    // The list must be sorted, as the loop stops at the first event still ahead. The 1e-9 covers
    // rounding: 0.1 added ten times gives a little under 1, and an event at 1.0 would otherwise
    // wait one more frame.
    while (next_ < timeline_.events.size() && timeline_.events[next_].time <= now + 1e-9) {
        const InputEvent& e = timeline_.events[next_++];
        switch (e.kind) {
            case InputEvent::Kind::kKey:
                in.SetKey(e.key, e.value != 0);
                break;
            case InputEvent::Kind::kAxis:
                in.SetAxisOverride(e.name, e.value);
                break;
            case InputEvent::Kind::kPadButton:
                in.SetGamepadButton(static_cast<GamepadButton>(e.index), e.value != 0);
                break;
            case InputEvent::Kind::kPadAxis:
                in.SetGamepadAxis(static_cast<GamepadAxis>(e.index), e.value);
                break;
            case InputEvent::Kind::kControl:
                in.SetControl(e.name, e.value != 0);
                break;
            case InputEvent::Kind::kPointer:
                in.PushPointer({e.index, e.phase, e.position});
                break;
        }
    }
}

}  // namespace engine
