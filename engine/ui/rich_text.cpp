/*
 * Scans tagged text once and cuts it into runs of equal style. Characters gather in a pending
 * buffer under the current style; an accepted tag flushes that buffer before it changes the style.
 * Opening tags push the previous style on a stack and closing tags restore it, so nested tags undo
 * in reverse order. A tag that fails a check changes nothing and its characters go through as
 * plain text. Tags left open last to the end of the text.
 */
#include "engine/ui/rich_text.h"

#include <cctype>
#include <charconv>

namespace engine::ui {
namespace {

struct NamedColor {
    std::string_view name;
    uint32_t rgba;
};

// The usual rich-text colour names.
constexpr NamedColor kNames[] = {
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},     {"blue", 0x0000ffff},
    {"brown", 0xa52a2aff},   {"cyan", 0x00ffffff},      {"darkblue", 0x0000a0ff},
    {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},     {"grey", 0x808080ff},
    {"gray", 0x808080ff},    {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},    {"navy", 0x000080ff},
    {"olive", 0x808000ff},   {"orange", 0xffa500ff},    {"purple", 0x800080ff},
    {"red", 0xff0000ff},     {"silver", 0xc0c0c0ff},    {"teal", 0x008080ff},
    {"white", 0xffffffff},   {"yellow", 0xffff00ff},
};

// Red is the highest byte and alpha the lowest, so 0xffa500ff becomes 1, about 0.647, 0, 1.
Color FromRgba(uint32_t v) {
    return {((v >> 24) & 0xff) / 255.0f, ((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f,
            (v & 0xff) / 255.0f};
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Unquote(std::string_view v) {
    // Two characters are required so that a lone quote is not taken as both its opening and
    // closing mark.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

enum class Tag { kColor, kBold, kItalic, kSize };

struct Style {
    std::optional<Color> color;
    bool bold = false, italic = false;
    std::optional<float> size;
};

}  // namespace

std::optional<Color> ParseColor(std::string_view value) {
    value = Unquote(value);
    if (!value.empty() && value[0] == '#') {
        std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8)
            return std::nullopt;
        uint32_t v = 0;
        auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
        // The whole string must be used up; otherwise "#12345g" would pass as the number before
        // the g.
        if (ec != std::errc() || end != hex.data() + hex.size())
            return std::nullopt;
        // Six digits carry no alpha, so an opaque byte is appended: "#ff8000" becomes 0xff8000ff.
        if (hex.size() == 6)
            v = (v << 8) | 0xff;
        return FromRgba(v);
    }
    std::string name = Lower(value);
    for (const auto& n : kNames)
        if (n.name == name)
            return FromRgba(n.rgba);
    return std::nullopt;
}

// NOLINTNEXTLINE(readability-function-size): one tag scanner over the text with its style stack
std::vector<TextRun> ParseRichText(std::string_view text, bool rich) {
    std::vector<TextRun> runs;
    if (!rich) {
        if (!text.empty())
            runs.push_back({std::string(text), std::nullopt, false, false, std::nullopt});
        return runs;
    }
    std::vector<std::pair<Tag, Style>> stack;  // the style before each open tag
    Style style;
    std::string pending;
    auto flush = [&] {
        if (pending.empty())
            return;
        // Neighbours of equal style are joined, so "a<b></b>b" gives the single run "ab".
        if (!runs.empty() && runs.back().color == style.color && runs.back().bold == style.bold &&
            runs.back().italic == style.italic && runs.back().size == style.size) {
            runs.back().text += pending;
        } else {
            runs.push_back({pending, style.color, style.bold, style.italic, style.size});
        }
        pending.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                std::string_view body = text.substr(i + 1, close - i - 1);
                bool closing = !body.empty() && body[0] == '/';
                if (closing)
                    body.remove_prefix(1);
                std::string_view name = body, value;
                // Splits at the first equals sign; without one the value stays empty, which the
                // bold, italic and closing tags rely on.
                if (size_t eq = body.find('='); eq != std::string_view::npos) {
                    name = body.substr(0, eq);
                    value = body.substr(eq + 1);
                }
                std::string lname = Lower(name);
                std::optional<Tag> tag;
                if (lname == "color")
                    tag = Tag::kColor;
                else if (lname == "b")
                    tag = Tag::kBold;
                else if (lname == "i")
                    tag = Tag::kItalic;
                else if (lname == "size")
                    tag = Tag::kSize;
                bool ok = false;
                // Changes are made on a copy, so a rejected value leaves the current style as it
                // was.
                Style next = style;
                if (tag && closing && value.empty()) {
                    // Only the innermost open tag can be closed: in "<b><i>x</b>" the last tag is
                    // shown as text and both styles stay on.
                    if (!stack.empty() && stack.back().first == *tag) {
                        flush();
                        // Restores the entire earlier style, so after an inner blue tag closes
                        // inside a red one, the text is red again.
                        style = stack.back().second;
                        stack.pop_back();
                        ok = true;
                    }
                } else if (tag && !closing) {
                    switch (*tag) {
                        case Tag::kColor:
                            if (auto c = ParseColor(value))
                                next.color = c, ok = true;
                            break;
                        case Tag::kBold:
                            next.bold = true, ok = value.empty();
                            break;
                        case Tag::kItalic:
                            next.italic = true, ok = value.empty();
                            break;
                        case Tag::kSize: {
                            std::string_view v = Unquote(value);
                            float size = 0;
                            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
                            // The number must fill the value and be above zero, so "12px" and "0"
                            // leave the tag as text.
                            if (ec == std::errc() && end == v.data() + v.size() && size > 0)
                                next.size = size, ok = true;
                            break;
                        }
                    }
                    if (ok) {
                        // The text gathered so far belongs to the old style and must be written
                        // out before the switch.
                        flush();
                        stack.push_back({*tag, style});
                        style = next;
                    }
                }
                if (ok) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only one character is taken, so a stray bracket does not hide a later tag: in "a < b
        // <i>c</i>" the first bracket is text and the italic tag still works.
        pending += text[i++];
    }
    flush();
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    // Uses the same parser as drawing, so rejected tags remain in the result.
    for (const TextRun& r : ParseRichText(text)) out += r.text;
    return out;
}

}  // namespace engine::ui
