// Input timeline text and files: comments, line ends, names, quoting and what is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "cameras/riding_input.h"
#include "engine/input/scripted_input.h"
#include "temp_folder.h"

using namespace engine;

namespace {

/// The README's example block, as a player would copy it.
std::string ReadmeExample() {
    // The README is looked up one folder above the source data folder. If it can't be opened, the
    // text stays empty and the searches below find nothing.
    std::ifstream in(std::string(WHEELIE_SOURCE_DATA_DIR) + "/../README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    size_t heading = all.find("### Input timelines");
    // The opening fence with its line end is four characters, so the block's text starts at start
    // + 4 and runs up to the closing fence.
    size_t start = all.find("```\n", heading);
    size_t end = all.find("```", start + 4);
    // The checks can wait until here because find accepts a position past the end. When start is
    // npos, start + 4 wraps round to 3 and end may look valid, so start has to be tested itself.
    if (heading == std::string::npos || start == std::string::npos || end == std::string::npos)
        return {};
    return all.substr(start + 4, end - start - 4);
}

bool HasControlBytes(const std::string& s) {
    // The bytes are read as unsigned. With a signed char, UTF-8 bytes from 0x80 up would be
    // negative and count as below 0x20.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

TEST(InputTimeline, ReadmeExampleParses) {
    std::string example = ReadmeExample();
    // An empty example means the README, its heading or a fence was not found, which is reported
    // here rather than as a parse result.
    ASSERT_FALSE(example.empty());
    std::string error;
    auto timeline = InputTimeline::Parse(example, error);
    ASSERT_TRUE(timeline) << error;
    // The count is asserted first, since the lines below index up to event 5. Changing the
    // README's example means changing these numbers too.
    ASSERT_EQ(timeline->events.size(), 6u);
    EXPECT_EQ(timeline->events[0].key, Key::kUp);
    EXPECT_EQ(timeline->events[4].name, "throttle");
    EXPECT_EQ(timeline->events[5].position.y, 200);
}

TEST(InputTimeline, LineEndsAndComments) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The texts differ only in line ends, blanks and comments and hold the same three events, so
    // one set of checks serves them all. In the mixed text the comment follows the value without a
    // space.
    const Case cases[] = {
        {"LF", "0 key:Up 1\n1 control:brake 1 # stop\n2 axis:Vertical none\n"},
        {"CRLF", "0 key:Up 1\r\n1 control:brake 1 # stop\r\n2 axis:Vertical none\r\n"},
        {"CR", "0 key:Up 1\r1 control:brake 1 # stop\r2 axis:Vertical none\r"},
        {"mixed, no final end", "0 key:Up 1\r\n1 control:brake 1#stop\r2 axis:Vertical none"},
        {"tabs and blank lines",
         "\n\t0\tkey:Up\t1\n\r\n   \r1 control:brake 1\n# c\n2 axis:Vertical none"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto timeline = InputTimeline::Parse(c.text, error);
        ASSERT_TRUE(timeline) << c.name << ": " << error;
        ASSERT_EQ(timeline->events.size(), 3u) << c.name;
        EXPECT_EQ(timeline->events[1].name, "brake") << c.name;
        // The axis value "none" is stored as NaN, which is unequal even to itself, so it needs
        // isnan.
        EXPECT_TRUE(std::isnan(timeline->events[2].value)) << c.name;
    }
}

TEST(InputTimeline, EveryRideControlCanBeScripted) {
    // Walks the enum from 0 to kCount, so a control added there but unknown to the parser fails
    // here. This relies on the enumerators having no gaps.
    for (int i = 0; i < static_cast<int>(cameras::RideControl::kCount); ++i) {
        std::string name(cameras::RideControlName(static_cast<cameras::RideControl>(i)));
        std::string error;
        EXPECT_TRUE(InputTimeline::Parse("0 control:" + name + " 1\n", error)) << error;
    }
}

TEST(InputTimeline, BadLinesNameTheLineAndWhatIsAllowed) {
    struct Case {
        // A std::string rather than a C string, because one case holds a NUL: its explicit length
        // of 12 keeps the bytes after it.
        std::string text;
        std::vector<std::string> fragments;
    };
    const Case cases[] = {
        {"0 key:Up 1\n\n1 control:THROTTLE 1\n",
         {"line 3", "unknown control 'THROTTLE'", "throttle, brake", "reset"}},
        {"0 control:bogus 1\n", {"line 1", "unknown control 'bogus'"}},
        {"0 axis:Nope 0.5\n", {"unknown axis 'Nope'", "Horizontal, Vertical"}},
        {"0 key:Warp 1\n", {"unknown key 'Warp'", "A, B", "F12", "LeftShift", "PageDown"}},
        {"0 pad:Z 1\n", {"unknown gamepad button 'Z'", "A, B", "DpadRight"}},
        {"0 padaxis:Wheel 0\n", {"unknown gamepad axis 'Wheel'", "LeftX", "RightTrigger"}},
        {"0 wheel:x 1\n", {"unknown target kind 'wheel'", "key, axis, pad, padaxis"}},
        {"0 key:Up 1\r1 key:Up 2\r", {"line 2", "0 or 1"}},
        {"0 key:Up 1\r\n1 key:Up 2\r\n", {"line 2", "0 or 1"}},
        {std::string("0 key:U\0p 1\n", 12), {"unknown key 'U\\x00p'", "(\"0 key:U\\x00p 1\")"}},
        {"0 key:\x1b[2J 1\n", {"'\\x1b[2J'"}},
        {"0 key:\"Up\\ 1\n", {"(\"0 key:\\\"Up\\\\ 1\")"}},
        {"0 key:Up 1\n" + std::string(kMaxTimelineLine + 1, 'x') + "\n",
         {"line 2", "longer than 4096 bytes"}},
        {"0 key:Up 1 # held\n1 key:Up 1 extra # two values\n", {"line 2", "0 or 1"}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputTimeline::Parse(c.text, error)) << QuoteForLog(c.text);
        for (const std::string& fragment : c.fragments)
            EXPECT_NE(error.find(fragment), std::string::npos) << fragment << " in " << error;
        // The bad text is quoted inside the message, so a raw escape or NUL byte has to come out
        // as \x1b or \x00.
        EXPECT_FALSE(HasControlBytes(error)) << error;
        // Holds even for the case whose line is longer than 4096 bytes: the message can't repeat
        // such a line whole.
        EXPECT_LT(error.size(), 1000u);
    }
}

TEST(InputTimeline, ReaderRefusesTextPastTheSizeLimit) {
    TimelineReader reader;
    // One MiB of line ends: blank lines make no events and never reach the line length limit, so
    // only the total size can stop the reader.
    const std::string lines(size_t{1} << 20, '\n');
    bool fed = true;
    // total is what was fed before the call. With a limit of 16 MiB the loop makes at most 17
    // calls, and the last one goes past the limit, so fed is false unless the reader fails to
    // refuse.
    for (size_t total = 0; fed && total <= kMaxTimelineBytes; total += lines.size())
        fed = reader.Feed(lines);
    EXPECT_FALSE(fed);
    // The refusal lasts: Finish gives no timeline, and error() still holds the reason.
    EXPECT_FALSE(reader.Finish());
    EXPECT_NE(reader.error().find("larger than 16 MiB"), std::string::npos) << reader.error();
}

TEST(InputTimeline, LoadRefusesWhatIsNotARegularFile) {
    test::TempFolder dir;
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = (dir / "huge.txt").string();
    {
        // Sparse: three gigabytes that take no space.
        std::ofstream(huge) << "0 key:Up 1\n";
        // The temporary stream above is closed at the end of its statement, so its text is on disk
        // before the file is stretched. The shift is done in off_t because 3 << 30 is 3221225472,
        // too large for a 32-bit int.
        ASSERT_EQ(truncate(huge.c_str(), off_t{3} << 30), 0);
    }
    struct Case {
        std::string path;
        const char* fragment;
    };
    // These paths have to be told apart by file type and size, not by reading: a pipe without a
    // writer blocks and /dev/zero never ends.
    const Case cases[] = {
        {dir.str(), "is a folder"},
        {fifo, "not a regular file"},  // no writer: must not wait for one
        {"/dev/zero", "not a regular file"},
        {huge, "larger than the 16 MiB"},
        {(dir / "missing.txt").string(), "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputTimeline::Load(c.path, error)) << c.path;
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with the path.
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

TEST(InputTimeline, LoadReadsInPiecesLikeParse) {
    // CRLF ends placed across every read boundary a 64 KiB buffer could have.
    std::string text;
    // Odd steps write throttle 1 and even ones brake 0, and steps divisible by 3 end in a lone CR.
    // The uneven line lengths shift the line ends against the buffer. 300000 bytes cross four 64
    // KiB boundaries, the last at 262144.
    for (int i = 0; text.size() < 300000; ++i)
        text += std::to_string(i * 0.01) + " control:" + (i % 2 ? "throttle" : "brake") + " " +
                std::to_string(i % 2) + (i % 3 ? "\r\n" : "\r");
    test::TempFolder dir;
    const std::string path = (dir / "long.txt").string();
    // Binary mode writes the CR and LF bytes as they are, so Load and Parse see the same text.
    std::ofstream(path, std::ios::binary) << text;
    std::string load_error, parse_error;
    auto loaded = InputTimeline::Load(path, load_error);
    auto parsed = InputTimeline::Parse(text, parse_error);
    ASSERT_TRUE(loaded) << load_error;
    ASSERT_TRUE(parsed) << parse_error;
    // Parse, given the whole text at once, is the reference. The sizes have to match first because
    // the loop indexes both lists by the parsed one.
    ASSERT_EQ(loaded->events.size(), parsed->events.size());
    for (size_t i = 0; i < parsed->events.size(); ++i) {
        EXPECT_EQ(loaded->events[i].time, parsed->events[i].time);
        EXPECT_EQ(loaded->events[i].name, parsed->events[i].name);
    }
}

}  // namespace
