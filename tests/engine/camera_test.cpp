// Camera projection helpers: screen points, rays and back again.

#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace {

using namespace engine;

// The camera sits off the origin with both pitch and yaw, so a swapped axis or a wrong sign in the
// projection shows up in the numbers.
class CameraMath : public ::testing::Test {
protected:
    void SetUp() override {
        world.input().SetScreenSize({800, 400});
        auto& o = world.CreateObject("cam");
        o.transform().SetPosition({1, 2, -5});
        o.transform().SetEulerAngles({10, 20, 0});
        cam = &o.AddComponent<Camera>();
    }
    World world;
    Camera* cam = nullptr;
};

TEST_F(CameraMath, PointAheadIsAtTheCentreAndRaysRoundTrip) {
    // A point straight ahead lands at 800 / 2 = 400 and 400 / 2 = 200, and z carries the distance
    // along the view, here 7.
    Vec3 ahead = cam->transform().position() + cam->transform().forward() * 7;
    Vec3 s = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 400, 1e-2f);
    EXPECT_NEAR(s.y, 200, 1e-2f);
    EXPECT_NEAR(s.z, 7, 1e-4f);
    const Vec3 points[] = {{0, 0, 0}, {3, 5, 10}, {-4, 1, 2}, {1, 2, 30}};
    for (Vec3 p : points) {
        Vec3 sp = cam->WorldToScreenPoint(p);
        ViewRay ray = cam->ScreenPointToRay({sp.x, sp.y});
        Vec3 to_p = p - ray.origin;
        // The cross product vanishes when the ray is parallel to the line from its origin to the
        // point.
        EXPECT_NEAR(Cross(ray.direction, to_p.Normalized()).Length(), 0, 1e-3f)
            << "ray passes through the point";
        // sp still holds the depth in z. With x and y alone the point could be anywhere along the
        // ray.
        Vec3 back = cam->ScreenToWorldPoint(sp);
        EXPECT_NEAR(Distance(back, p), 0, 1e-2f);
    }
}

TEST_F(CameraMath, UpIsTopOfScreenAndTargetsSetThePixelSize) {
    Vec3 up = cam->transform().position() + cam->transform().forward() * 5 + cam->transform().up();
    EXPECT_LT(cam->WorldToScreenPoint(up).y, 200) << "origin at the top-left";
    // A point behind the camera gets a negative z, which is how callers can tell it from one in
    // front.
    EXPECT_LT(cam->WorldToScreenPoint(cam->transform().position() - cam->transform().forward()).z,
              0);
    cam->target_texture = MakeRenderTexture(1920, 1080);
    Vec3 ahead = cam->transform().position() + cam->transform().forward() * 3;
    // The target's 1920 pixels replace the 800 of the screen, so the centre moves to 960.
    EXPECT_NEAR(cam->WorldToScreenPoint(ahead).x, 960, 1e-2f);
    cam->viewport_x = 0.5f;
    cam->viewport_w = 0.5f;
    // The viewport starts at 0.5 × 1920 = 960 and is 960 wide, so its centre is 960 + 480 = 1440.
    EXPECT_NEAR(cam->WorldToScreenPoint(ahead).x, 1440, 1e-2f);
    EXPECT_FLOAT_EQ(cam->pixel_size().x, 960);
}

TEST_F(CameraMath, CullDistanceZeroMeansTheFarPlane) {
    cam->far_clip = 500;
    cam->layer_cull_distances[13] = 10;
    EXPECT_FLOAT_EQ(cam->CullDistance(13), 10);
    EXPECT_FLOAT_EQ(cam->CullDistance(0), 500);
}

TEST_F(CameraMath, CamerasSortByDepthAndMainPrefersTheTag) {
    auto& o2 = world.CreateObject("overlay");
    auto& overlay = o2.AddComponent<Camera>();
    // The lower depth sorts first, and with no tagged camera Main returns that same one. The tag
    // then outweighs depth.
    overlay.depth = -1;
    auto sorted = RenderScene::Of(world).SortedCameras();
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0], &overlay);
    EXPECT_EQ(Camera::Main(world), &overlay);
    cam->game_object().tag = "MainCamera";
    EXPECT_EQ(Camera::Main(world), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(RenderScene::Of(world).SortedCameras().size(), 1u);
}

}  // namespace
