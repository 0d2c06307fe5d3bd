// The headless renderer culls like the real one, hands back read-backs of the right size and
// draws captures through an off-screen renderer or refuses them.

#include "engine/headless/headless_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace {

using namespace engine;

// Runs worlds on the headless renderer and checks its culling counts, read-backs, quality levels
// and captures. The renderer is made for a world and handed to it through Provide; after that,
// Frame updates the counts, while ReadPixels and Capture are called directly. Captures depend on
// the factory passed at creation, which here is absent, returns null or makes a FogPainter that
// records what it was asked for.
TEST(HeadlessRenderer, CountsWhatEachCameraWouldDraw) {
    World w;
    Renderer& r = w.Provide<Renderer>(CreateHeadlessRenderer(w));
    auto& cam_obj = w.CreateObject("cam");
    auto& cam = cam_obj.AddComponent<Camera>();
    auto mesh = MakeBox();
    auto add = [&](Vec3 p, int layer) {
        auto& o = w.CreateObject("box");
        o.layer = layer;
        o.transform().SetPosition(p);
        // No material is given, as counting visible objects works without one.
        o.AddComponent<MeshRenderer>(mesh, nullptr);
        return &o;
    };
    add({0, 0, 5}, 0);
    add({0, 0, -5}, 0);  // behind
    add({0, 0, 20}, 13);
    GameObject* hidden = add({1, 0, 5}, 0);
    hidden->SetActive(false);
    w.Frame(0.016f);
    // Of the four boxes one is behind the camera and one is inactive, which leaves those at 5 and
    // 20 m.
    EXPECT_EQ(r.stats().visible_renderers, 2);
    // The box on layer 13 is 20 m away, beyond this limit; the box on layer 0 is unaffected.
    cam.layer_cull_distances[13] = 10;
    w.Frame(0.016f);
    EXPECT_EQ(r.stats().visible_renderers, 1);
    cam.culling_mask = 0;
    w.Frame(0.016f);
    EXPECT_EQ(r.stats().visible_renderers, 0);
    // A camera whose mask lets nothing through is still counted.
    EXPECT_EQ(r.stats().cameras, 1);
}

TEST(HeadlessRenderer, ReadBacksAreClearedImagesOfTheRightSize) {
    World w;
    Renderer& r = w.Provide<Renderer>(CreateHeadlessRenderer(w));
    auto rt = MakeRenderTexture(64, 32);
    Texture dest;
    EXPECT_TRUE(r.ReadPixels(*rt, 0, 0, 64, 32, dest));
    EXPECT_EQ(dest.width(), 64);
    // Starting at 10, a width of 64 would reach column 74 of a target 64 wide; the request is
    // refused, not trimmed.
    EXPECT_FALSE(r.ReadPixels(*rt, 10, 0, 64, 32, dest)) << "outside the target";
    Texture plain(4, 4);
    EXPECT_FALSE(r.ReadPixels(plain, 0, 0, 4, 4, dest)) << "not a render target";
    // Levels out of range are clamped to the nearest valid one, so 7 becomes 2 and -1 becomes 0.
    r.SetQualityLevel(7);
    EXPECT_EQ(r.quality_level(), 2);
    r.SetQualityLevel(-1);
    EXPECT_EQ(r.quality_level(), 0);
}

// Without something that can draw, a capture is refused: a blank picture is never a screenshot.
TEST(HeadlessRenderer, CaptureWithoutAPictureMakerFailsAndSaysWhy) {
    struct Case {
        const char* name;
        bool factory;
    };
    for (const Case& c : {Case{"no factory", false}, Case{"factory that finds no context", true}}) {
        SCOPED_TRACE(c.name);
        World w;
        int calls = 0;
        CaptureRendererFactory factory;
        if (c.factory)
            factory = [&calls](int, int) {
                ++calls;
                return std::unique_ptr<Renderer>();
            };
        Renderer& r = w.Provide<Renderer>(CreateHeadlessRenderer(w, factory));
        // Has to exist before the captures, whose message it is there to catch.
        LogCapture log;
        EXPECT_FALSE(r.Capture(320, 200));
        std::string path = ::testing::TempDir() + "wheelie-headless-shot.png";
        // Removes a picture left by an earlier run, which would make the check for a missing one
        // fail.
        std::remove(path.c_str());
        EXPECT_FALSE(r.Screenshot(path));
        EXPECT_FALSE(std::ifstream(path).good()) << "no file is written";
        EXPECT_TRUE(log.Contains("off-screen OpenGL ES context"));
        // Capture and Screenshot both need a renderer, yet the factory may run just once; without
        // a factory the count stays 0.
        EXPECT_LE(calls, 1) << "a missing context is looked for once";
    }
}

// Stands in for the off-screen GL renderer: a picture in the colour of its fog.
class FogPainter final : public Renderer {
public:
    Vec2 screen_size() const override { return {0, 0}; }
    void RenderCamera(Camera&) override {}
    bool ReadPixels(const Texture&, int, int, int, int, Texture&) override { return false; }
    // Fills the picture with the fog colour from its own settings, so a test can tell whether the
    // headless renderer passed its settings on.
    std::shared_ptr<Texture> Capture(int width, int height) override {
        size = {static_cast<float>(width), static_cast<float>(height)};
        return std::make_shared<Texture>(width, height, settings.fog_color);
    }
    Vec2 size;
};

TEST(HeadlessRenderer, CaptureIsDrawnByTheFactorysRendererWithTheSameLook) {
    World w;
    w.input().SetScreenSize({320, 200});
    // Only watches the painter, which belongs to whoever receives the returned pointer. It stays
    // null if the factory is never run, hence the check before it is used.
    FogPainter* painter = nullptr;
    Vec2 made_for;
    Renderer& r = w.Provide<Renderer>(CreateHeadlessRenderer(w, [&](int width, int height) {
        auto p = std::make_unique<FogPainter>();
        painter = p.get();
        made_for = {static_cast<float>(width), static_cast<float>(height)};
        return p;
    }));
    // Look and quality are changed after the renderer was created, so they must be handed over at
    // the time of the capture.
    r.settings.fog_color = Color::Red();
    r.SetQualityLevel(1);
    auto shot = r.Capture(64, 40);
    ASSERT_TRUE(shot);
    ASSERT_TRUE(painter);
    EXPECT_EQ(made_for, (Vec2{320, 200})) << "made for the screen the UI is laid out on";
    EXPECT_EQ(painter->size, (Vec2{64, 40}));
    EXPECT_EQ(shot->GetPixel(3, 3), Color::Red());
    EXPECT_EQ(painter->quality_level(), 1);
}

}  // namespace
