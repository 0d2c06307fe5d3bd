// The district's painted textures carry real detail, and every city gets its own copies.

#include "content/city_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"

namespace {

using content::CityTextures;

// The weights add up to 1, so white measures 1 and the thresholds below are on a 0 to 1 scale.
float Luma(engine::Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

struct Spread {
    // The limits start reversed so that the first pixel sets both.
    float lo = 1, hi = 0, mean = 0, deviation = 0;
};

Spread Measure(const engine::Texture& t) {
    Spread s;
    const int n = t.width() * t.height();
    float sum = 0, sum2 = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            const float v = Luma(t.GetPixel(x, y));
            s.lo = std::min(s.lo, v);
            s.hi = std::max(s.hi, v);
            sum += v;
            sum2 += v * v;
        }
    s.mean = sum / n;
    // The deviation is the root of the mean square less the squared mean: half the pixels at 0.4
    // and half at 0.6 give 0.26 - 0.25 = 0.01, so 0.1. On a flat picture rounding can push the
    // difference just below zero, where the root would be NaN.
    s.deviation = std::sqrt(std::max(0.0f, sum2 / n - s.mean * s.mean));
    return s;
}

TEST(CityTexturesTest, SurfacesHaveDetailNotAFlatColour) {
    const CityTextures t = CityTextures::Create();
    for (auto* tex :
         {t.asphalt.get(), t.paving.get(), t.facade.get(), t.shopfront.get(), t.ramp.get()}) {
        ASSERT_NE(tex, nullptr);
        EXPECT_GT(tex->width(), 8);
        EXPECT_TRUE(tex->repeat) << "surface tiles repeat";
        EXPECT_GT(Measure(*tex).deviation, 0.03f);
    }
    // Asphalt: grain and wear, but no window-like extremes.
    const Spread asphalt = Measure(*t.asphalt);
    EXPECT_GT(asphalt.hi - asphalt.lo, 0.2f);
}

TEST(CityTexturesTest, FacadeHasLitAndDarkWindowsOnAPlainWall) {
    const CityTextures t = CityTextures::Create();
    const engine::Texture& f = *t.facade;
    int lit = 0, dark = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            const engine::Color c = f.GetPixel(x, y);
            // Strong red with limited blue picks out warm light; pure white fails on its blue.
            if (c.r > 0.95f && c.b < 0.7f)
                ++lit;  // warm light of a room
            if (Luma(c) < 0.3f)
                ++dark;  // unlit glass
        }
    const int n = f.width() * f.height();
    // At least about 2% of the texels must be lit and, below, 5% dark, whatever the texture's
    // size.
    EXPECT_GT(lit, n / 50);
    EXPECT_GT(dark, n / 20);
    // Roofs sample only the corner texel: it must be wall, not glass.
    EXPECT_GT(Luma(f.GetPixel(0, 0)), 0.8f);
    EXPECT_GT(Luma(f.GetPixel(1, 1)), 0.8f);
}

TEST(CityTexturesTest, EachCityGetsItsOwnTexturesWithTheSamePixels) {
    const CityTextures a = CityTextures::Create(), b = CityTextures::Create();
    // Both sets are alive here, so different addresses mean separate objects, while equal pixels
    // show that the painting repeats exactly from one call to the next.
    EXPECT_NE(a.facade.get(), b.facade.get());
    EXPECT_EQ(a.facade->pixels(), b.facade->pixels());
    EXPECT_EQ(a.asphalt->pixels(), b.asphalt->pixels());
}

TEST(CityTexturesTest, LightPoolIsBrightInTheMiddleAndGoneAtTheRim) {
    const CityTextures t = CityTextures::Create();
    const engine::Texture& p = *t.light_pool;
    EXPECT_GT(p.GetPixel(p.width() / 2, p.height() / 2).a, 0.9f);
    EXPECT_LT(p.GetPixel(0, 0).a, 0.01f);
    // The middle of an edge is nearer the centre than the corner is, so it is allowed a little
    // more alpha. Much more would show the square's outline on the road.
    EXPECT_LT(p.GetPixel(p.width() / 2, 0).a, 0.1f);
}

}  // namespace
