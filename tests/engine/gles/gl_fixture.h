#pragma once
// A world with a hidden SDL window and the GLES renderer, for tests that look at pixels.
// Skips when there is no X display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/gles/gles_renderer.h"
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
#include "engine/sdl/sdl_window.h"

namespace wheelie_test {

/// After a window opened: holds SDL video and the GL library for the rest of the process, so the
/// driver is still mapped when the leak checker runs at exit and its own lasting allocations are
/// not taken for leaks.
void KeepGraphicsLoaded();

class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: rendering tests need an X server";
        engine::WindowSettings ws;
        ws.width = 640;
        ws.height = 360;
        ws.hidden = true;
        ws.vsync = false;
        auto w = engine::CreateSdlWindow(world, ws);
        ASSERT_TRUE(w) << "no window";
        KeepGraphicsLoaded();
        window = &world.Provide<engine::Window>(std::move(w));
        auto r = engine::CreateGlesRenderer(world, *window);
        ASSERT_TRUE(r) << "no GLES 3 renderer";
        renderer = &world.Provide<engine::Renderer>(std::move(r));
        // A flat sky and no fog make the expected colours exact.
        renderer->settings.sky_top = renderer->settings.sky_horizon =
            renderer->settings.sky_ground = kSky;
        renderer->settings.fog = engine::FogMode::kOff;
        renderer->settings.sun_disc = 0;
        renderer->settings.ambient = {0.5f, 0.5f, 0.5f, 1};
    }

    /// Camera at (0, 1, −10) looking along +Z into a render texture.
    engine::Camera& AddCamera(int w = 160, int h = 90) {
        auto& o = world.CreateObject("camera");
        o.transform().SetPosition({0, 1, -10});
        auto& cam = o.AddComponent<engine::Camera>();
        cam.target_texture = engine::MakeRenderTexture(w, h);
        return cam;
    }

    engine::MeshRenderer& AddBox(engine::Vec3 pos, engine::Color c, int layer = 0,
                                 bool is_static = false, engine::Vec3 size = {2, 2, 2}) {
        auto& o = world.CreateObject("box");
        o.layer = layer;
        o.transform().SetPosition(pos);
        auto& r = o.AddComponent<engine::MeshRenderer>(engine::MakeBox(size),
                                                       std::make_shared<engine::Material>(c));
        r.is_static = is_static;
        if (is_static)
            engine::RenderScene::Of(world).MarkStaticDirty();
        return r;
    }

    engine::Light& AddSun(engine::Vec3 euler = {50, 30, 0}) {
        auto& o = world.CreateObject("sun");
        o.transform().SetEulerAngles(euler);
        return o.AddComponent<engine::Light>();
    }

    /// Draws one frame and reads the camera's target back.
    engine::Texture Shoot(engine::Camera& cam) {
        world.Frame(1.0f / 60);
        engine::Texture out;
        EXPECT_TRUE(renderer->ReadPixels(*cam.target_texture, 0, 0, cam.target_texture->width(),
                                         cam.target_texture->height(), out));
        return out;
    }

    static constexpr engine::Color kSky{0.2f, 0.4f, 0.8f, 1};
    engine::World world;
    engine::Window* window = nullptr;
    engine::Renderer* renderer = nullptr;
};

/// Channels within `tolerance` (0 … 1) of the expected colour.
inline ::testing::AssertionResult Near(engine::Color got, engine::Color want,
                                       float tolerance = 0.02f) {
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.r << ", " << got.g << ", " << got.b << ") want (" << want.r << ", "
           << want.g << ", " << want.b << ")";
}

enum class Hue { kRed, kGreen, kBlue, kOther };
inline Hue DominantHue(engine::Color c) {
    if (c.r > 0.3f && c.g < 0.05f && c.b < 0.05f)
        return Hue::kRed;
    if (c.g > 0.3f && c.r < 0.05f && c.b < 0.05f)
        return Hue::kGreen;
    if (c.b > 0.3f && c.r < 0.05f && c.g < 0.05f)
        return Hue::kBlue;
    return Hue::kOther;
}

}  // namespace wheelie_test
