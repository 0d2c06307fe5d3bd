#pragma once
// A TrueType font and its glyph atlases: alpha-mask texture pages per pixel size, filled as
// glyphs are first used. The font file is read once; the atlases live as long as the font.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace engine::ui {

class Font {
public:
    /// A baked glyph at one pixel size. Offsets are from the pen on the baseline, y-down, pixels.
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        /// Texture coordinates in the atlas (0,0 top-left).
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;
        /// Atlas page holding the glyph (an alpha mask); null when there is nothing to draw.
        const Texture* texture = nullptr;
        /// Nothing to draw (spaces, or a glyph too large for a page).
        bool empty = true;
    };
    struct Metrics {
        float ascent = 0;   // pixels above the baseline
        float descent = 0;  // pixels below the baseline (positive)
        float line_gap = 0;
        float line_height() const { return ascent + descent + line_gap; }
    };

    /// Loads a .ttf file; null with a reason in `error` when it cannot be read or parsed.
    static std::shared_ptr<Font> Load(const std::string& path, std::string* error = nullptr);
    /// DejaVu Sans from the system's fonts; null with a reason naming the paths tried.
    static std::shared_ptr<Font> LoadDefault(std::string* error = nullptr);
    /// Where LoadDefault looks, in order.
    static std::vector<std::string> DefaultFontPaths();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& path() const { return path_; }
    Metrics GetMetrics(int pixel_size) const;
    /// The glyph of a code point (a replacement mark when the font lacks it); bakes it if new.
    const Glyph& GetGlyph(char32_t codepoint, int pixel_size);
    /// Extra advance between two code points, pixels.
    float Kerning(char32_t left, char32_t right, int pixel_size) const;
    /// Sizes are clamped to this range of pixels.
    static constexpr int kMinPixelSize = 1, kMaxPixelSize = 256;

private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

/// Decodes one UTF-8 code point at `i`, advancing it; malformed bytes read as U+FFFD.
char32_t DecodeUtf8(const std::string& s, size_t& i);

}  // namespace engine::ui
