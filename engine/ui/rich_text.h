#pragma once
// Rich-text tags in the game's texts: <color=name>, <color=#RRGGBB>, <color=#RRGGBBAA>, <b>, <i>,
// <size=N>, each closed by its </…> tag. Tags nest; an unknown or malformed tag is shown as text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine::ui {

/// A stretch of text with one style.
struct TextRun {
    std::string text;
    /// Colour from a tag; empty means the widget's own colour.
    std::optional<Color> color;
    bool bold = false;
    bool italic = false;
    /// Font size from a tag, canvas units; empty means the widget's own size.
    std::optional<float> size;
    bool operator==(const TextRun&) const = default;
};

/// Splits `text` into styled runs; with `rich` false the whole text is one plain run.
std::vector<TextRun> ParseRichText(std::string_view text, bool rich = true);
/// The text without its tags.
std::string StripRichText(std::string_view text);
/// A colour by name ("yellow", "red" …) or "#RRGGBB" / "#RRGGBBAA"; empty when not understood.
std::optional<Color> ParseColor(std::string_view value);

}  // namespace engine::ui
