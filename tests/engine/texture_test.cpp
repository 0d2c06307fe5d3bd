// Textures whose pixels are painted on first read.
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace engine;
using Bytes = std::vector<uint8_t>;

TEST(Texture, APaintedPictureIsMadeOnceWhenFirstRead) {
    int painted = 0;
    Texture t(2, 1, [&] {
        ++painted;
        return Bytes{255, 0, 0, 255, 0, 0, 255, 255};
    });
    EXPECT_EQ(t.width(), 2);
    EXPECT_EQ(t.height(), 1);
    // Asking for the size doesn't run the painter, as the constructor was given the size; reading
    // pixels does, and the later reads share that one picture.
    EXPECT_EQ(painted, 0);
    EXPECT_EQ(t.GetPixel(1, 0).b, 1.0f);
    EXPECT_EQ(t.pixels(), (Bytes{255, 0, 0, 255, 0, 0, 255, 255}));
    EXPECT_EQ(painted, 1);
}

TEST(Texture, ChangesBeforeTheFirstReadActOnThePaintedPicture) {
    const Bytes red_blue{255, 0, 0, 255, 0, 0, 255, 255};
    struct Case {
        const char* name;
        std::function<void(Texture&)> change;
        Bytes paints;
        Bytes expected;
        // Whether the painter has run by the end. It is false where the change replaces the whole
        // picture, since nothing painted would survive.
        bool paints_at_all;
    } cases[] = {
        {"one pixel set", [](Texture& t) { t.SetPixel(0, 0, Color::Black()); }, red_blue,
         Bytes{0, 0, 0, 255, 0, 0, 255, 255}, true},
        {"resized", [](Texture& t) { t.Resize(1, 1, Color::Black()); }, red_blue,
         Bytes{0, 0, 0, 255}, false},
        {"all pixels set", [](Texture& t) { t.SetPixels(Bytes(8, 7)); }, red_blue, Bytes(8, 7),
         false},
        {"pixels of the wrong size refused", [](Texture& t) { t.SetPixels(Bytes(4, 7)); }, red_blue,
         red_blue, true},
        {"a picture of the wrong size", [](Texture&) {}, Bytes(4, 0), Bytes(8, 255), true},
    };
    // A 2×1 texture needs 2·1·4 = 8 bytes. Four bytes passed to SetPixels leave the picture as it
    // was, still to be painted, while a painter that returns four yields eight bytes of 255.
    for (const Case& c : cases) {
        bool painted = false;
        Texture t(2, 1, [&] {
            painted = true;
            return c.paints;
        });
        c.change(t);
        EXPECT_EQ(t.pixels(), c.expected) << c.name;
        EXPECT_EQ(painted, c.paints_at_all) << c.name;
    }
}

}  // namespace
