/*
 * Paints small RGBA pictures for the streets and buildings and wraps each one in an engine
 * texture. A painter fills a Canvas texel by texel, with Hash supplying the random-looking
 * variation from coordinates and a seed, then hands over its bytes. Within a painter later strokes
 * cover earlier ones, so their order decides what shows. Painted gives the texture a callback
 * instead of pixels, and that callback keeps the finished picture in a static shared by the
 * textures made from the same painter.
 */
#include "content/city_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace content {
namespace {

using engine::Color;

// Hash noise: the same pictures on every machine, no state to carry.
float Hash(uint32_t x, uint32_t y, uint32_t seed) {
    // Unsigned arithmetic, so overflow simply wraps and gives the same result everywhere.
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits scaled to 0 … 1 with both ends included: code that turns this into an index
    // must cope with exactly 1.
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Smooth value noise that wraps every `period` cells, so tiles repeat without a seam.
float ValueNoise(float x, float y, int period, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int cx, int cy) {
        // The double modulo also brings negative cells into range: with a period of 4, cell -1
        // becomes 3 and cell 4 becomes 0. The period must be above zero.
        return Hash(static_cast<uint32_t>((cx % period + period) % period),
                    static_cast<uint32_t>((cy % period + period) % period), seed);
    };
    // Smoothstep weights flatten the blend at each cell edge, so the grid does not show as
    // creases.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Row-major picture, four bytes a texel, transparent black until painted. The members w and h must
// stay declared before rgba, whose size is computed from them.
struct Canvas {
    int w, h;
    std::vector<uint8_t> rgba;
    Canvas(int width, int height) : w(width), h(height), rgba(static_cast<size_t>(w) * h * 4) {}
    void Set(int x, int y, Color c) {
        // Coordinates wrap on both axes, so strokes may run off an edge and come back on the other
        // side: x = -1 on a 64-wide canvas lands on 63.
        uint8_t* p = &rgba[(static_cast<size_t>((y % h + h) % h) * w + (x % w + w) % w) * 4];
        p[0] = static_cast<uint8_t>(std::lround(engine::Clamp01(c.r) * 255));
        p[1] = static_cast<uint8_t>(std::lround(engine::Clamp01(c.g) * 255));
        p[2] = static_cast<uint8_t>(std::lround(engine::Clamp01(c.b) * 255));
        p[3] = static_cast<uint8_t>(std::lround(engine::Clamp01(c.a) * 255));
    }
    // The upper bounds are exclusive: x0 = 5, x1 = 8 paints columns 5, 6 and 7.
    void Fill(int x0, int y0, int x1, int y1, Color c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Set(x, y, c);
    }
};

Color Grey(float v) {
    return {v, v, v, 1};
}

constexpr int kAsphaltSize = 64;
std::vector<uint8_t> PaintAsphalt() {
    constexpr int kSize = kAsphaltSize;
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Coarse patches of newer and older tarmac, fine grain, the odd pale stone.
            float patch = ValueNoise(x / 16.0f, y / 16.0f, kSize / 16, 3);
            float grain = Hash(x, y, 5);
            // This gives 0.55 to 0.85; the pale stones and lanes below can push it past 1, which
            // Set clamps.
            float v = 0.62f + 0.16f * patch + 0.14f * (grain - 0.5f);
            if (Hash(x, y, 9) > 0.985f)
                v += 0.18f;
            // Two worn lanes, polished lighter by tyres, along the tile's v.
            float lane = std::fabs(std::fmod(x + 0.5f, 32.0f) - 16) / 16;  // 0 in the wheel tracks
            // The lift fades to nothing a third of the way out from a track's centre. Column 15
            // has lane 0.03 and gains about 0.07, while column 10 has lane 0.34 and gains nothing.
            v += 0.08f * std::max(0.0f, 1 - lane * 3);
            c.Set(x, y, Grey(v));
        }
    // Cracks: short dark random walks.
    for (int k = 0; k < 3; ++k) {
        // A hash of exactly 1 gives 64, one past the edge, which Set wraps to 0.
        int x = static_cast<int>(Hash(k, 1, 11) * kSize),
            y = static_cast<int>(Hash(k, 2, 11) * kSize);
        for (int s = 0; s < 24; ++s) {
            c.Set(x, y, Grey(0.46f));
            // Drifts a column left, stays or drifts right while the crack moves down one row a
            // step.
            x += static_cast<int>(Hash(k, s, 13) * 3) - 1;
            y += 1;
        }
    }
    // A member of a local is not moved implicitly on return, so without std::move the pixels would
    // be copied.
    return std::move(c.rgba);
}

constexpr int kPavingSize = 32;  // two slabs a side
std::vector<uint8_t> PaintPaving() {
    constexpr int kSize = kPavingSize;
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Numbers the slabs 0 to 3, so all texels of a slab share one tone: (20, 5) is in slab
            // 1 and (5, 20) in slab 2.
            const int slab = (x / 16) + 2 * (y / 16);
            float v = 0.86f + 0.08f * Hash(slab, 0, 21) + 0.06f * (Hash(x, y, 23) - 0.5f);
            if (x % 16 == 0 || y % 16 == 0)
                v = 0.6f;  // joints
            c.Set(x, y, Grey(v));
        }
    return std::move(c.rgba);
}

constexpr int kWindows = 4, kWindowCell = 32, kFacadeSize = kWindows * kWindowCell;
std::vector<uint8_t> PaintFacade() {
    constexpr int kCell = kWindowCell, kSize = kFacadeSize;
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) c.Set(x, y, Grey(0.9f + 0.1f * (Hash(x, y, 31) - 0.5f)));
    for (int row = 0; row < kWindows; ++row)
        for (int col = 0; col < kWindows; ++col) {
            // For column 0 the glass spans 7 to 26 and its frame 5 to 28. The margin left over
            // keeps the tile's corner plain wall, which the roofs rely on.
            const int x0 = col * kCell + 7, x1 = col * kCell + kCell - 5;
            const int y0 = row * kCell + 7, y1 = row * kCell + kCell - 6;
            const float pick = Hash(col, row, 37);
            // Lit rooms glow warm; dark ones reflect a little sky.
            const Color glass = pick > 0.62f  ? Color{1.0f, 0.86f, 0.55f, 1}
                                : pick > 0.5f ? Color{0.85f, 0.9f, 1.0f, 1}
                                              : Color{0.16f, 0.2f, 0.27f, 1};
            // Drawn before the glass, which then covers all but a rim of two texels, three at the
            // bottom for the sill.
            c.Fill(x0 - 2, y0 - 2, x1 + 2, y1 + 3, Grey(0.55f));  // frame and sill
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    // Strongest on the top row at 0.12 and almost gone on the bottom one.
                    const float sheen = 0.12f * (1 - float(y - y0) / (y1 - y0));
                    c.Set(x, y, {glass.r + sheen, glass.g + sheen, glass.b + sheen, 1});
                }
            c.Fill((x0 + x1) / 2, y0, (x0 + x1) / 2 + 1, y1, Grey(0.5f));  // mullion
        }
    return std::move(c.rgba);
}

constexpr int kShopfrontWidth = 64, kShopfrontHeightPx = 32;  // two shops a tile
std::vector<uint8_t> PaintShopfront() {
    constexpr int kW = kShopfrontWidth, kH = kShopfrontHeightPx;
    Canvas c(kW, kH);
    const Color signs[] = {{0.8f, 0.15f, 0.12f, 1},
                           {0.1f, 0.4f, 0.75f, 1},
                           {0.15f, 0.6f, 0.3f, 1},
                           {0.95f, 0.7f, 0.1f, 1}};
    for (int shop = 0; shop < 2; ++shop) {
        const int x0 = shop * 32;
        // The modulo keeps the index valid when the hash is exactly 1 and the product is 4.
        const Color sign = signs[static_cast<int>(Hash(shop, 0, 41) * 4) % 4];
        c.Fill(x0, 0, x0 + 32, kH, Grey(0.35f));
        c.Fill(x0, 1, x0 + 32, 8, sign);
        // Letters: pale blocks on the sign.
        for (int l = 0; l < 5; ++l)
            if (Hash(shop, l, 43) > 0.2f)
                c.Fill(x0 + 4 + l * 5, 3, x0 + 7 + l * 5, 6, Grey(0.97f));
        // Shop window with a lit interior, and a door.
        for (int y = 10; y < kH - 2; ++y)
            for (int x = x0 + 2; x < x0 + 22; ++x) {
                float v = 0.05f * Hash(x, y, 47);
                c.Set(x, y, {0.75f + v, 0.72f + v, 0.6f + v, 1});
            }
        // Covers the lowest six rows of the window painted just above, so it has to come after it.
        c.Fill(x0 + 2, kH - 8, x0 + 22, kH - 2, {0.45f, 0.35f, 0.3f, 1});  // goods on display
        c.Fill(x0 + 24, 11, x0 + 30, kH - 1, Grey(0.18f));
        c.Fill(x0 + 28, 20, x0 + 29, 22, Grey(0.8f));  // handle
    }
    return std::move(c.rgba);
}

constexpr int kRampSize = 32;
std::vector<uint8_t> PaintRamp() {
    constexpr int kSize = kRampSize;
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Diagonal studs of a steel grip plate.
            const bool stud = ((x + y) % 6 == 0 || (x - y + 60) % 6 == 0) && (x / 3 + y / 3) % 2;
            c.Set(x, y, Grey(stud ? 0.98f : 0.78f + 0.06f * Hash(x, y, 51)));
        }
    // Hazard stripes down both edges.
    for (int y = 0; y < kSize; ++y)
        for (int x : {0, 1, 2, 3, kSize - 4, kSize - 3, kSize - 2, kSize - 1}) {
            // Bands four texels wide repeat every eight, which divides the tile's 32, so the
            // stripes run on unbroken from tile to tile.
            const bool yellow = ((y + x) / 4) % 2 == 0;
            c.Set(x, y, yellow ? Color{1, 0.82f, 0.1f, 1} : Grey(0.08f));
        }
    return std::move(c.rgba);
}

constexpr int kSpotSize = 32;
std::vector<uint8_t> PaintSoftSpot() {
    constexpr int kSize = kSpotSize;
    Canvas c(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Measured at texel centres, from -0.97 to 0.97, which keeps the spot symmetrical.
            const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
            const float k = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
            c.Set(x, y, {1, 1, 1, k * k * (3 - 2 * k)});
        }
    return std::move(c.rgba);
}

// A new texture of Paint's picture. The picture is painted once per process, when a renderer
// first uploads one of its textures: headless rides never do.
template <std::vector<uint8_t> (*Paint)()>
std::shared_ptr<engine::Texture> Painted(int width, int height, bool repeat = true) {
    // The size must match the painter's canvas, as the picture itself carries only bytes. Each
    // painter is a separate template instance and so has its own static; the callback returns a
    // copy of it.
    auto t = std::make_shared<engine::Texture>(width, height, [] {
        static const std::vector<uint8_t> picture = Paint();
        return picture;
    });
    t->repeat = repeat;
    return t;
}

}  // namespace

std::shared_ptr<engine::Texture> MakeSoftSpot() {
    return Painted<PaintSoftSpot>(kSpotSize, kSpotSize, false);
}

CityTextures CityTextures::Create() {
    // Filled by position, and the members all have the same type: swapping two entries would still
    // compile but put the wrong picture on a surface.
    return {Painted<PaintAsphalt>(kAsphaltSize, kAsphaltSize),
            Painted<PaintPaving>(kPavingSize, kPavingSize),
            Painted<PaintFacade>(kFacadeSize, kFacadeSize),
            Painted<PaintShopfront>(kShopfrontWidth, kShopfrontHeightPx),
            Painted<PaintRamp>(kRampSize, kRampSize),
            MakeSoftSpot()};
}

}  // namespace content
