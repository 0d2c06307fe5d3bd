/*
 * Loads a TrueType file with stb_truetype and serves its metrics, kerning and glyph bitmaps at
 * whole pixel sizes; DecodeUtf8 turns text into the code points it takes. GetGlyph goes to Bake,
 * which looks in the atlas of that size and on a miss rasterises the glyph, has Place find room on
 * a page and stores the result. Glyphs are baked on first use and kept until the font goes, so
 * memory grows with new sizes and characters.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>

// The implementation comes from Debian's libstb (linked through pkg-config); only declarations
// here.
#include <stb/stb_truetype.h>

namespace engine::ui {
namespace {

// One empty pixel between glyphs and along the page edge, so that sampling at a glyph's border
// does not pick up its neighbour.
constexpr int kPadding = 1;

// One texture page of glyphs, filled shelf by shelf. Pages never grow or move glyphs, so texture
// coordinates handed out stay valid for the life of the font.
struct Page {
    std::shared_ptr<Texture> texture;
    int shelf_x = kPadding, shelf_y = kPadding, shelf_h = 0;
};

struct Atlas {
    std::vector<Page> pages;
    // References into an unordered_map survive later inserts, and nothing is erased, so a glyph
    // handed out by Bake stays valid.
    std::unordered_map<char32_t, Font::Glyph> glyphs;
};

int PageSizeFor(int px) {
    return px <= 48 ? 512 : 1024;
}

}  // namespace

struct Font::Impl {
    // stb_truetype reads from this buffer through info, so it must not be resized or freed once
    // Load has set info up.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    std::map<int, Atlas> atlases;

    float Scale(int px) const { return stbtt_ScaleForPixelHeight(&info, static_cast<float>(px)); }

    // The reference holds only until the next NewPage, as the vector may move its pages.
    Page& NewPage(Atlas& a, int px) {
        int size = PageSizeFor(px);
        Page p;
        // White with coverage in alpha: right for mask and for plain alpha blending alike.
        p.texture = std::make_shared<Texture>(size, size, Color{1, 1, 1, 0});
        a.pages.push_back(std::move(p));
        return a.pages.back();
    }

    // Finds room for a w×h bitmap; returns the page and writes the corner.
    Page* Place(Atlas& a, int px, int w, int h, int& x, int& y) {
        int size = PageSizeFor(px);
        if (w + 2 * kPadding > size || h + 2 * kPadding > size)
            return nullptr;
        Page* page = a.pages.empty() ? &NewPage(a, px) : &a.pages.back();
        // On a 512 page with shelf_x at 500, a glyph 20 wide needs 521, so a new shelf starts
        // below the tallest glyph of this one.
        if (page->shelf_x + w + kPadding > size) {
            page->shelf_x = kPadding;
            page->shelf_y += page->shelf_h + kPadding;
            page->shelf_h = 0;
        }
        // Only the last page is tried; gaps on earlier ones are not reused.
        if (page->shelf_y + h + kPadding > size)
            page = &NewPage(a, px);
        x = page->shelf_x;
        y = page->shelf_y;
        page->shelf_x += w + kPadding;
        page->shelf_h = std::max(page->shelf_h, h);
        return page;
    }

    const Font::Glyph& Bake(char32_t cp, int px) {
        Atlas& a = atlases[px];
        if (auto it = a.glyphs.find(cp); it != a.glyphs.end())
            return it->second;
        int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        // Index 0 means the font lacks the character. The two replacement characters are left out
        // here, which ends the recursion.
        if (index == 0 && cp != U'\uFFFD' && cp != U'?') {
            // Stored under the missing character too, so the next lookup is a plain hit.
            Font::Glyph fallback = Bake(stbtt_FindGlyphIndex(&info, 0xFFFD) ? U'\uFFFD' : U'?', px);
            return a.glyphs.emplace(cp, fallback).first->second;
        }
        float scale = Scale(px);
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advance, &lsb);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
        Font::Glyph g;
        g.advance = advance * scale;
        int w = x1 - x0, h = y1 - y0, x = 0, y = 0;
        // A space has no bitmap, and a glyph too large for a page gets no place; both keep only
        // their advance.
        if (w > 0 && h > 0) {
            if (Page* page = Place(a, px, w, h, x, y)) {
                std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
                stbtt_MakeGlyphBitmap(&info, bitmap.data(), w, h, w, scale, scale, index);
                Texture& t = *page->texture;
                for (int row = 0; row < h; ++row)
                    for (int col = 0; col < w; ++col)
                        t.SetPixel(x + col, y + row, {1, 1, 1, bitmap[row * w + col] / 255.0f});
                float size = static_cast<float>(t.width());
                g.x0 = static_cast<float>(x0);
                g.y0 = static_cast<float>(y0);
                g.x1 = static_cast<float>(x1);
                g.y1 = static_cast<float>(y1);
                g.u0 = x / size;
                g.v0 = y / size;
                g.u1 = (x + w) / size;
                g.v1 = (y + h) / size;
                g.texture = page->texture.get();
                g.empty = false;
            }
        }
        return a.glyphs.emplace(cp, g).first->second;
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::vector<std::string> Font::DefaultFontPaths() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf"};
}

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot open font file " + path;
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    // In one read: a character at a time, the file took millions of instructions at every start.
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(path, size_error);  // none for a folder
    if (!size_error)
        font->impl_->data.resize(size);
    if (size_error || !in.read(reinterpret_cast<char*>(font->impl_->data.data()),
                               static_cast<std::streamsize>(size))) {
        if (error)
            *error = "cannot read font file " + path;
        return nullptr;
    }
    auto& d = font->impl_->data;
    // An empty file is turned away before stb_truetype would read from it.
    int offset = d.empty() ? -1 : stbtt_GetFontOffsetForIndex(d.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, d.data(), offset)) {
        if (error)
            *error = "not a TrueType font: " + path;
        return nullptr;
    }
    font->path_ = path;
    return font;
}

std::shared_ptr<Font> Font::LoadDefault(std::string* error) {
    std::string tried;
    for (const std::string& p : DefaultFontPaths()) {
        std::string why;
        if (auto f = Load(p, &why))
            return f;
        tried += (tried.empty() ? "" : "; ") + why;
    }
    if (error)
        *error = "UI font DejaVu Sans not found (install fonts-dejavu-core): " + tried;
    return nullptr;
}

Font::Metrics Font::GetMetrics(int px) const {
    px = std::clamp(px, kMinPixelSize, kMaxPixelSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    float s = impl_->Scale(px);
    // stb_truetype gives descent as a negative number below the baseline; it is negated here, and
    // ascent plus descent then add up to px.
    return {ascent * s, -descent * s, gap * s};
}

const Font::Glyph& Font::GetGlyph(char32_t cp, int px) {
    return impl_->Bake(cp, std::clamp(px, kMinPixelSize, kMaxPixelSize));
}

float Font::Kerning(char32_t left, char32_t right, int px) const {
    px = std::clamp(px, kMinPixelSize, kMaxPixelSize);
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                         static_cast<int>(right)) *
           impl_->Scale(px);
}

// Expects i inside s. Each path moves i by at least one byte, so a loop over the text ends even on
// broken input.
char32_t DecodeUtf8(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    if (extra < 0) {
        ++i;
        return U'\uFFFD';
    }
    // The mask keeps the payload of the lead byte: C3 A9 starts with 3, and 3 << 6 | 0x29 gives
    // 0xE9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
            // Stops at the byte that does not fit, so it is decoded next: E2 followed by 41 gives
            // U+FFFD and then A.
            i += k;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past the Unicode range; C0 80 would decode to
    // 0, below the 0x80 that two bytes need.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return U'\uFFFD';
    return cp;
}

}  // namespace engine::ui
