/*
 * Encodes a small texture as PNG with and without alpha, decodes it and compares size and corner
 * pixels, then checks that garbage bytes, an empty texture and an unwritable path are refused.
 */
#include "engine/core/png.h"

#include <gtest/gtest.h>

#include "engine/render/texture.h"

namespace {

using namespace engine;

TEST(Png, RoundTripsPixelsAndRejectsGarbage) {
    Texture t(7, 3, Color::Black());
    t.SetPixel(0, 0, {1, 0, 0, 1});
    t.SetPixel(6, 2, {0, 0.5f, 1, 0.5f});
    for (bool alpha : {false, true}) {
        std::vector<uint8_t> bytes = EncodePng(t, alpha);
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(bytes[1], 'P');
        Texture back;
        ASSERT_TRUE(DecodePng(bytes, back));
        EXPECT_EQ(back.width(), 7);
        EXPECT_EQ(back.height(), 3);
        EXPECT_EQ(back.GetPixel(0, 0), Color(1, 0, 0, 1)) << "top row stays on top";
        Color c = back.GetPixel(6, 2);
        EXPECT_NEAR(c.g, 0.5f, 0.01f);
        // Encoding without alpha drops the 0.5, so the pixel reads back fully opaque.
        EXPECT_NEAR(c.a, alpha ? 0.5f : 1.0f, 0.01f);
    }
    Texture out;
    EXPECT_FALSE(DecodePng({1, 2, 3, 4, 5}, out));
    EXPECT_TRUE(EncodePng(Texture{}).empty());
    EXPECT_FALSE(WritePng(t, "/nonexistent-dir/x.png"));
}

}  // namespace
