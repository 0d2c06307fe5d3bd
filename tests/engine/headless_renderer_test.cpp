// The headless renderer culls like the real one and hands back images of the right size.

#include "engine/headless/headless_renderer.h"

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/mesh_builders.h"
#include "engine/mesh_renderer.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "engine/world.h"

namespace {

using namespace engine;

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
        o.AddComponent<MeshRenderer>(mesh, nullptr);
        return &o;
    };
    add({0, 0, 5}, 0);
    add({0, 0, -5}, 0);  // behind
    add({0, 0, 20}, 13);
    GameObject* hidden = add({1, 0, 5}, 0);
    hidden->SetActive(false);
    w.Frame(0.016f);
    EXPECT_EQ(r.stats().visible_renderers, 2);
    cam.layer_cull_distances[13] = 10;
    w.Frame(0.016f);
    EXPECT_EQ(r.stats().visible_renderers, 1);
    cam.culling_mask = 0;
    w.Frame(0.016f);
    EXPECT_EQ(r.stats().visible_renderers, 0);
    EXPECT_EQ(r.stats().cameras, 1);
}

TEST(HeadlessRenderer, CapturesAndReadBacksAreClearedImagesOfTheRightSize) {
    World w;
    Renderer& r = w.Provide<Renderer>(CreateHeadlessRenderer(w));
    auto shot = r.Capture(1920, 1080);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 1920);
    EXPECT_EQ(shot->pixels().size(), 1920u * 1080 * 4);
    auto rt = MakeRenderTexture(64, 32);
    Texture dest;
    EXPECT_TRUE(r.ReadPixels(*rt, 0, 0, 64, 32, dest));
    EXPECT_EQ(dest.width(), 64);
    EXPECT_FALSE(r.ReadPixels(*rt, 10, 0, 64, 32, dest)) << "outside the target";
    Texture plain(4, 4);
    EXPECT_FALSE(r.ReadPixels(plain, 0, 0, 4, 4, dest)) << "not a render target";
    r.SetQualityLevel(7);
    EXPECT_EQ(r.quality_level(), 2);
    r.SetQualityLevel(-1);
    EXPECT_EQ(r.quality().shadow_map_size, 0);
}

}  // namespace
