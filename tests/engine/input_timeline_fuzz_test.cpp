// A short seeded mutation fuzz of the input timeline parser, in four shards that run side by
// side (about a minute of work in all under the sanitizer build, where it also hunts memory
// faults). Everywhere it checks that what is accepted is sound and that errors are safe
// one-line texts. The seeds are fixed, so a failure replays.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/input/scripted_input.h"

using namespace engine;

namespace {

constexpr int kIterations = 150000;  // per shard

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds = {
        "0.0   key:Up            1          # held\n"
        "0.5   axis:Horizontal   -0.5       # axis\n"
        "1.0   pad:A             1\n"
        "1.0   padaxis:LeftX     0.3\n"
        "2.0   control:throttle  1\n"
        "3.0   pointer:1         down 100 200   # finger\n",
        "0 key:Space 1\r\n0.25 key:Space 0\r\n1 axis:Vertical none\r\n2 pointer:0 move 5 6\r\n",
        "0 control:nitro 1\r1e2 control:reset 1\r1.5 pad:DpadLeft 0\r",
    };
    std::ifstream demo(std::string(WHEELIE_SOURCE_DATA_DIR) + "/rides/demo.txt");
    std::stringstream text;
    text << demo.rdbuf();
    if (!text.str().empty())
        seeds.push_back(text.str());
    return seeds;
}

// Pieces a mutation splices in: the grammar's own words and the edges of its numbers.
const char* const kTokens[] = {
    "key:", "axis:",  "pad:",  "padaxis:", "control:",   "pointer:",    "none",      "down",
    "move", "up",     "#",     "\r",       "\n",         "\r\n",        " ",         "\t",
    ":",    "-0",     "1e999", "nan",      "inf",        "-1",          "1.0000001", "2147483648",
    "0x10", "1e-320", "Up",    "throttle", "Horizontal", "LeftTrigger", "DpadUp",
};

std::string Mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937& rng) {
    auto pick = [&](size_t n) {
        return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
    };
    int steps = 1 + static_cast<int>(pick(4));
    for (int step = 0; step < steps; ++step) {
        size_t at = pick(s.size() + 1);
        switch (pick(6)) {
            case 0:  // flip a byte
                if (!s.empty())
                    s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
                break;
            case 1:  // any byte
                s.insert(at, 1, static_cast<char>(pick(256)));
                break;
            case 2:  // a NUL, which C strings would stop at
                s.insert(at, 1, '\0');
                break;
            case 3:  // a token
                s.insert(at, kTokens[pick(std::size(kTokens))]);
                break;
            case 4:  // drop a run
                s.erase(at, pick(16));
                break;
            case 5: {  // a slice of another seed, or of itself
                const std::string& from = seeds[pick(seeds.size())];
                size_t start = pick(from.size());
                s.insert(at, from.substr(start, pick(64)));
                break;
            }
        }
    }
    return s;
}

bool HasControlBytes(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

template <size_t N>
bool Known(const std::string_view (&names)[N], const std::string& name) {
    for (std::string_view n : names)
        if (n == name)
            return true;
    return false;
}

/// Empty when every event of an accepted timeline is one the game can apply.
std::string Unsound(const InputTimeline& timeline) {
    double last = 0;
    for (const InputEvent& e : timeline.events) {
        if (!std::isfinite(e.time) || e.time < last)
            return "time out of order or not finite";
        last = e.time;
        bool held = e.value == 0 || e.value == 1;
        bool axis = std::isfinite(e.value) && e.value >= -1 && e.value <= 1;
        switch (e.kind) {
            case InputEvent::Kind::kKey:
                if (e.key == Key::kNone || !held)
                    return "bad key event";
                break;
            case InputEvent::Kind::kAxis:
                if (!Known(kAxisNames, e.name) || !(axis || std::isnan(e.value)))
                    return "bad axis";
                break;
            case InputEvent::Kind::kPadButton:
                if (e.index < 0 || e.index >= static_cast<int>(GamepadButton::kCount) || !held)
                    return "bad pad button";
                break;
            case InputEvent::Kind::kPadAxis:
                if (e.index < 0 || e.index >= static_cast<int>(GamepadAxis::kCount) || !axis)
                    return "bad pad axis";
                break;
            case InputEvent::Kind::kControl:
                if (!Known(kControlNames, e.name) || !held)
                    return "bad control";
                break;
            case InputEvent::Kind::kPointer:
                if (e.index < 0 || !std::isfinite(e.position.x) || !std::isfinite(e.position.y))
                    return "bad pointer";
                break;
        }
    }
    return {};
}

bool SameEvents(const InputTimeline& a, const InputTimeline& b) {
    if (a.events.size() != b.events.size())
        return false;
    for (size_t i = 0; i < a.events.size(); ++i) {
        const InputEvent &x = a.events[i], &y = b.events[i];
        bool same_value = x.value == y.value || (std::isnan(x.value) && std::isnan(y.value));
        if (x.time != y.time || x.kind != y.kind || x.key != y.key || x.name != y.name ||
            x.index != y.index || !same_value || x.phase != y.phase ||
            x.position.x != y.position.x || x.position.y != y.position.y)
            return false;
    }
    return true;
}

class InputTimelineFuzz : public testing::TestWithParam<uint32_t> {};

TEST_P(InputTimelineFuzz, MutatedTimelinesParseSoundlyOrFailSafely) {
    const std::vector<std::string> seeds = Seeds();
    std::mt19937 rng(GetParam());
    std::vector<std::string> pool = seeds;  // accepted mutants are mutated further
    int accepted = 0;
    for (int i = 0; i < kIterations; ++i) {
        const std::string text = Mutate(pool[rng() % pool.size()], seeds, rng);
        std::string error;
        auto whole = InputTimeline::Parse(text, error);

        // The same bytes fed in random pieces, as a file is read, give the same outcome.
        TimelineReader reader;
        for (size_t at = 0; at < text.size();) {
            size_t n = 1 + rng() % 97;
            reader.Feed(std::string_view(text).substr(at, n));
            at += n;
        }
        auto pieces = reader.Finish();

        ASSERT_EQ(whole.has_value(), pieces.has_value()) << QuoteForLog(text, 4000);
        if (whole) {
            ++accepted;
            ASSERT_EQ(Unsound(*whole), "") << QuoteForLog(text, 4000);
            ASSERT_TRUE(SameEvents(*whole, *pieces)) << QuoteForLog(text, 4000);
            if (pool.size() < 256)
                pool.push_back(text);
        } else {
            ASSERT_EQ(error, reader.error()) << QuoteForLog(text, 4000);
            ASSERT_EQ(error.rfind("input line ", 0), 0u) << error;
            ASSERT_FALSE(HasControlBytes(error)) << error;
            ASSERT_LT(error.size(), 1000u) << error;
        }
    }
    // Both sides of the parser were reached.
    EXPECT_GT(accepted, kIterations / 20);
    EXPECT_LT(accepted, kIterations - kIterations / 20);
}

INSTANTIATE_TEST_SUITE_P(Shards, InputTimelineFuzz, testing::Values(20261224u, 1u, 77u, 4096u));

}  // namespace
