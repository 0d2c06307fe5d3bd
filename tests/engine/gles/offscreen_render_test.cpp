// The GLES renderer on a windowless EGL context: what headless screenshots are drawn with. Needs
// no X server, only Mesa's surfaceless platform.

#include <gtest/gtest.h>

#include "engine/gles/offscreen_context.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "tests/engine/gles/gl_fixture.h"

namespace {

using namespace engine;

// Draws a lit red box under a flat sky with a renderer that has no window, and checks that a size
// of zero width is refused with a reason. Settings, camera, light and box go into the world first,
// then Capture draws them and hands back a picture that may be null, so it is asserted before its
// pixels are read.
TEST(OffscreenRender, CaptureShowsTheSceneWithoutAWindow) {
    World world;
    std::unique_ptr<Renderer> renderer = CreateOffscreenGlesRenderer(world, 320, 180);
    ASSERT_TRUE(renderer) << "no off-screen OpenGL ES context";
    const Color sky{0.2f, 0.4f, 0.8f, 1};
    // One colour for the whole sky, with fog and sun disc off, lets a sky pixel be compared with a
    // single value.
    renderer->settings.sky_top = renderer->settings.sky_horizon = renderer->settings.sky_ground =
        sky;
    renderer->settings.fog = FogMode::kOff;
    renderer->settings.sun_disc = 0;
    auto& cam = world.CreateObject("camera");
    cam.transform().SetPosition({0, 1, -10});
    cam.AddComponent<Camera>();
    world.CreateObject("sun").AddComponent<Light>();
    auto& box = world.CreateObject("box");
    box.transform().SetPosition({0, 1, 0});
    box.AddComponent<MeshRenderer>(MakeBox({2, 2, 2}), std::make_shared<Material>(Color::Red()));

    // Asks for half the size the renderer was made with, so the checks below show that the size
    // comes from this call.
    auto shot = renderer->Capture(160, 90);
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 160);
    ASSERT_EQ(shot->height(), 90);
    // Row 0 is the top, so row 2 is sky.
    EXPECT_TRUE(wheelie_test::Near(shot->GetPixel(80, 2), sky));
    EXPECT_EQ(wheelie_test::DominantHue(shot->GetPixel(80, 45)), wheelie_test::Hue::kRed);
}

TEST(OffscreenRender, ContextNeedsASize) {
    std::string error;
    EXPECT_FALSE(CreateOffscreenContext(0, 100, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
