/*
 * Table-driven checks of ParseRichText: a row pairs marked-up input with the exact TextRun list it
 * must produce. Two small builders fill in the untagged fields, and rows that need bold or a size
 * spell the run out in full. A second test covers parsing switched off and StripRichText, which
 * drops the tags and keeps the words.
 */
#include "engine/ui/rich_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Color;
using engine::ui::ParseRichText;
using engine::ui::TextRun;

constexpr Color kYellow{1, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};

// Members are filled by position, so a change to their order in TextRun affects these builders and
// the brace-written rows below.
TextRun Plain(std::string t) { return {std::move(t), std::nullopt, false, false, std::nullopt}; }
TextRun Colored(std::string t, Color c) { return {std::move(t), c, false, false, std::nullopt}; }

TEST(RichTextTest, ParsesTheTagsTheGameUses) {
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // Hex channels are divided by 255: in #ff000080 the alpha byte 0x80 is 128, hence 128 / 255,
    // about 0.502.
    const Case cases[] = {
        {"plain", {Plain("plain")}},
        {"", {}},
        {"<color=yellow>QUITTING APPLICATION!</color>", {Colored("QUITTING APPLICATION!", kYellow)}},
        {"a <color=red>b</color> c", {Plain("a "), Colored("b", kRed), Plain(" c")}},
        {"<color=#00FF00>x</color>", {Colored("x", {0, 1, 0, 1})}},
        {"<color=#ff000080>x</color>", {Colored("x", {1, 0, 0, 128 / 255.0f})}},
        {"<color=\"red\">q</color>", {Colored("q", kRed)}},
        {"<COLOR=Yellow>up</COLOR>", {Colored("up", kYellow)}},
        // Nesting restores the outer colour.
        {"<color=red>a<color=yellow>b</color>c</color>", {Colored("a", kRed), Colored("b", kYellow), Colored("c", kRed)}},
        // An unclosed tag runs to the end.
        {"<color=red>open", {Colored("open", kRed)}},
        // Bold and size are read, not shown.
        {"<b>big</b>", {{"big", std::nullopt, true, false, std::nullopt}}},
        {"<size=40>40</size>x", {{"40", std::nullopt, false, false, 40.0f}, Plain("x")}},
        {"<color=yellow><b>B</b></color>", {{"B", kYellow, true, false, std::nullopt}}},
        // Anything not understood is shown as written.
        {"<color=nocolour>x</color>", {Plain("<color=nocolour>x</color>")}},
        {"<color=#12345>x", {Plain("<color=#12345>x")}},
        {"a < b > c", {Plain("a < b > c")}},
        {"</color>stray", {Plain("</color>stray")}},
        {"<b>x</color>", {{"x</color>", std::nullopt, true, false, std::nullopt}}},
        {"1 <size=abc>2", {Plain("1 <size=abc>2")}},
        {"UTF-8 <color=red>é ✓</color>", {Plain("UTF-8 "), Colored("é ✓", kRed)}},
    };
    // Whole lists are compared, so text wrongly split into two runs fails even when it reads the
    // same.
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.text), c.runs) << c.text;
}

TEST(RichTextTest, PlainModeKeepsTagsAsText) {
    EXPECT_EQ(ParseRichText("<color=red>x</color>", false), (std::vector<TextRun>{Plain("<color=red>x</color>")}));
    EXPECT_EQ(engine::ui::StripRichText("<color=yellow>QUIT</color> now"), "QUIT now");
}

}  // namespace
