// A known scene drawn into a render texture, saved as PNG and read back.

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/png.h"
#include "engine/gles/shader_program.h"
#include "engine/gles/shaders.h"
#include "tests/engine/gles/gl_fixture.h"

namespace {

using namespace engine;
using wheelie_test::DominantHue;
using wheelie_test::Hue;
using wheelie_test::Near;

// Renders small scenes through the fixture's world and renderer and judges them by a few pixels,
// by hue where lighting may vary and by Near where the exact colour matters. A test adds a camera,
// a sun and boxes, changes settings or materials, and then calls Shoot, which gives back the
// camera's picture as a texture. Renderer stats describe the latest drawing, so they are read
// straight after the shot they belong to. Parameterised suites repeat one scene for culling cases,
// viewpoints and quality levels.
class SceneRenderTest : public wheelie_test::GlTest {};

// The process id keeps test processes running side by side from overwriting each other's pictures,
// and the name does the same for tests within one process.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("wheelie_" + name + "_" + std::to_string(::getpid()) + ".png"))
        .string();
}

TEST_F(SceneRenderTest, SkyAtTopRedBoxAtCentreThroughPng) {
    Camera& cam = AddCamera();
    AddSun();
    AddBox({0, 1, 0}, Color::Red());
    Texture shot = Shoot(cam);
    std::string path = TempPath("scene");
    ASSERT_TRUE(WritePng(shot, path));
    Texture png;
    ASSERT_TRUE(ReadPng(path, png));
    // The pixels are in memory by now, so the picture is deleted before the size checks, whose
    // failure would end the test early.
    std::remove(path.c_str());
    ASSERT_EQ(png.width(), 160);
    ASSERT_EQ(png.height(), 90);
    EXPECT_TRUE(Near(png.GetPixel(80, 2), kSky)) << "top row shows the sky";
    EXPECT_TRUE(Near(png.GetPixel(2, 45), kSky)) << "left edge shows the sky";
    EXPECT_EQ(DominantHue(png.GetPixel(80, 45)), Hue::kRed);
}

// A box in front of the red one is hidden by the culling mask or by its layer's cull distance.
struct OccluderCase {
    // Becomes the last part of the test's name, so it must be unique and made of characters that
    // GoogleTest accepts in names.
    const char* name;
    // Takes the occluder's layer out of the camera's mask, whatever the cull distance says.
    bool exclude_layer;
    float cull_distance;  // for the occluder's layer; 0: the far plane
    // Applies to both boxes, so that culling by layer is also tried on merged geometry.
    bool is_static;
    // Blue when the occluder is drawn, red when it is culled and the box behind it shows.
    Hue centre;
};

class OccluderTest : public wheelie_test::GlTest,
                     public ::testing::WithParamInterface<OccluderCase> {};

TEST_P(OccluderTest, CentrePixel) {
    const OccluderCase& c = GetParam();
    // Differs from the red box's layer 0, so the mask and the cull distance act on the occluder
    // alone.
    constexpr int kLayer = 9;
    Camera& cam = AddCamera();
    AddSun();
    AddBox({0, 1, 0}, Color::Red(), 0, c.is_static);
    AddBox({0, 1, -5}, Color::Blue(), kLayer, c.is_static, {1, 1, 1});  // 5 m from the camera
    // Clears a single bit and leaves the others, or the red box would vanish as well.
    if (c.exclude_layer)
        cam.culling_mask &= ~MaskOf(kLayer);
    cam.layer_cull_distances[kLayer] = c.cull_distance;
    EXPECT_EQ(DominantHue(Shoot(cam).GetPixel(80, 45)), c.centre);
}

// The occluder is 5 m away, so a cull distance of 3 drops it and the centre turns red, while 8
// keeps it and the centre stays blue. Every case comes as a loose and a static pair, which must
// agree.
INSTANTIATE_TEST_SUITE_P(
    Culling, OccluderTest,
    ::testing::Values(OccluderCase{"Shown", false, 0, false, Hue::kBlue},
                      OccluderCase{"ShownStatic", false, 0, true, Hue::kBlue},
                      OccluderCase{"MaskedOut", true, 0, false, Hue::kRed},
                      OccluderCase{"MaskedOutStatic", true, 0, true, Hue::kRed},
                      OccluderCase{"BeyondCullDistance", false, 3, false, Hue::kRed},
                      OccluderCase{"BeyondCullDistanceStatic", false, 3, true, Hue::kRed},
                      OccluderCase{"WithinCullDistance", false, 8, false, Hue::kBlue},
                      OccluderCase{"WithinCullDistanceStatic", false, 8, true, Hue::kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRenderTest, CaptureHasRequestedSizeWhateverTheWindow) {
    // The window is narrower than the 1920 pixels asked for below, so a plain copy of its picture
    // could not pass.
    ASSERT_EQ(window->drawable_width(), 640);
    auto& o = world.CreateObject("camera");
    o.transform().SetPosition({0, 1, -10});
    o.AddComponent<Camera>();  // draws to the window
    AddSun();
    AddBox({0, 1, 0}, Color::Red());
    // Runs an ordinary frame first, so the screenshot is taken from a renderer that has already
    // been drawing at the window's size.
    world.Frame(1.0f / 60);
    std::string path = TempPath("capture");
    ASSERT_TRUE(renderer->Screenshot(path, 1920, 1080));
    Texture png;
    ASSERT_TRUE(ReadPng(path, png));
    std::remove(path.c_str());
    EXPECT_EQ(png.width(), 1920);
    EXPECT_EQ(png.height(), 1080);
    // The middle of 1920 by 1080: the box must be centred in the new size, not in the window's.
    EXPECT_EQ(DominantHue(png.GetPixel(960, 540)), Hue::kRed);
    EXPECT_TRUE(Near(png.GetPixel(960, 5), kSky));
}

TEST_F(SceneRenderTest, CamerasDrawInDepthOrderAndDepthOnlyKeepsTheEarlierPicture) {
    Camera& back = AddCamera();
    back.clear = CameraClear::kSolidColor;
    back.background = Color::Green();
    // Nothing to draw is on layer 0, so this camera contributes just its green clear.
    back.culling_mask = MaskOf(0);
    auto& o = world.CreateObject("overlay");
    o.transform().SetPosition({0, 1, -10});
    Camera& front = o.AddComponent<Camera>();
    // Both cameras write to one texture, so the picture taken for the first also holds what the
    // second drew.
    front.target_texture = back.target_texture;
    // Higher than the first camera's depth, which puts this one later. In the other order the
    // green clear would wipe out the blue box.
    front.depth = 1;
    front.clear = CameraClear::kDepthOnly;
    // The box is on layer 3, which the first camera leaves out, so blue at the centre can come
    // from this camera alone.
    front.culling_mask = MaskOf(3);
    AddBox({0, 1, 0}, Color::Blue(), 3, false, {1, 1, 1});
    Texture shot = Shoot(back);
    EXPECT_EQ(DominantHue(shot.GetPixel(80, 45)), Hue::kBlue) << "the later camera draws on top";
    EXPECT_EQ(DominantHue(shot.GetPixel(5, 5)), Hue::kGreen)
        << "the earlier camera's clear survives";
}

TEST_F(SceneRenderTest, MaterialColourChangesReachBatchedStaticGeometry) {
    Camera& cam = AddCamera();
    AddSun();
    MeshRenderer& box = AddBox({0, 1, 0}, Color::Red(), 0, true);
    // This shot is more than a check: it gets the static box drawn in red once, so the next one
    // shows whether a later tint reaches geometry that is already prepared.
    EXPECT_EQ(DominantHue(Shoot(cam).GetPixel(80, 45)), Hue::kRed);
    box.material->SetTint(Color::Green());
    EXPECT_EQ(DominantHue(Shoot(cam).GetPixel(80, 45)), Hue::kGreen);
}

TEST_F(SceneRenderTest, MaterialsSharingAMergedBatchKeepTheirOwnLooks) {
    Camera& cam = AddCamera();
    AddSun();
    MeshRenderer& left = AddBox({-2.5f, 1, 0}, Color::Red(), 0, true);
    MeshRenderer& right = AddBox({2.5f, 1, 0}, Color::Black(), 0, true);
    // The base colour is black, so the blue seen below comes from emission and shows that it is
    // kept per material within the shared batch.
    right.material->emission = Color::Blue();  // glows without light
    Texture shot = Shoot(cam);
    EXPECT_EQ(renderer->stats().static_batches, 1) << "one palette for both colours";
    // Columns 58 and 102 lie 22 pixels to either side of the centre column 80, on the boxes at x
    // -2.5 and 2.5.
    EXPECT_EQ(DominantHue(shot.GetPixel(58, 45)), Hue::kRed);
    EXPECT_EQ(DominantHue(shot.GetPixel(102, 45)), Hue::kBlue);

    // Changes one of the two materials, and the right box is checked again to show that its
    // neighbour's entry was left alone.
    left.material->SetTint(Color::Green());
    shot = Shoot(cam);
    EXPECT_EQ(DominantHue(shot.GetPixel(58, 45)), Hue::kGreen);
    EXPECT_EQ(DominantHue(shot.GetPixel(102, 45)), Hue::kBlue);

    // A material that takes a texture leaves the palette.
    left.material->color = Color::White();
    // The colour is white by now, so red can only come from the texture. A box that stayed green
    // would still be using its old palette entry.
    left.material->texture = std::make_shared<Texture>(1, 1, Color::Red());
    shot = Shoot(cam);
    EXPECT_EQ(DominantHue(shot.GetPixel(58, 45)), Hue::kRed);
    EXPECT_EQ(DominantHue(shot.GetPixel(102, 45)), Hue::kBlue);
}

TEST_F(SceneRenderTest, FineTextureSeenFromAfarShowsItsAverage) {
    // A red and blue checker of single texels: only its smaller mipmap levels are purple.
    auto checker = std::make_shared<Texture>(64, 64);
    // An odd sum gives red and an even one blue: (0, 0) is blue, (1, 0) and (0, 1) are red, so
    // direct neighbours always differ.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker->SetPixel(x, y, (x + y) % 2 ? Color::Red() : Color::Blue());
    Camera& cam = AddCamera();
    // At 50 m a face covers far fewer pixels than the 64 texels across it, so one pixel has to
    // stand for many texels.
    MeshRenderer& box = AddBox({0, 1, 40}, Color::White());
    box.material->texture = checker;
    const Color c = Shoot(cam).GetPixel(80, 45);
    // Rules out a black pixel, which would pass the two checks below.
    EXPECT_GT(c.r, 0.1f);
    // The tolerance scales with the brightness, as no sun is added here: at a red of 0.25, blue
    // may be off by 0.05. A pixel that picked a single texel would be nearly pure red or blue and
    // fail.
    EXPECT_NEAR(c.r, c.b, 0.2f * c.r) << "red " << c.r << ", blue " << c.b;
    EXPECT_LT(c.g, 0.05f);
}

TEST_F(SceneRenderTest, EveryQualityLevelDrawsTextures) {
    // Red on the left half, blue on the right.
    auto halves = std::make_shared<Texture>(2, 1);
    halves->SetPixel(0, 0, Color::Red());
    halves->SetPixel(1, 0, Color::Blue());
    // Blending between the two texels would mix purple into both halves.
    halves->filter_linear = false;
    Camera& cam = AddCamera();
    AddSun();
    MeshRenderer& wall = AddBox({0, 1, 0}, Color::White(), 0, false, {4, 4, 0.2f});
    wall.material->texture = halves;
    // Both points are on the wall's front face, half its 0.2 thickness towards the camera. The
    // wall runs from x -2 to 2, so x -1 is a quarter of the way across, in the red texel, and x 1
    // is three quarters across, in the blue one.
    const Vec3 a = cam.WorldToScreenPoint({-1, 1, -0.1f}),
               b = cam.WorldToScreenPoint({1, 1, -0.1f});
    // The same texture object is drawn at one level after another, so it must also survive the
    // switch between them.
    for (int level = 0; level < Renderer::kQualityLevels; ++level) {
        renderer->SetQualityLevel(level);
        const Texture shot = Shoot(cam);
        EXPECT_EQ(DominantHue(shot.GetPixel(static_cast<int>(a.x), static_cast<int>(a.y))),
                  Hue::kRed)
            << "quality " << level;
        EXPECT_EQ(DominantHue(shot.GetPixel(static_cast<int>(b.x), static_cast<int>(b.y))),
                  Hue::kBlue)
            << "quality " << level;
    }
}

TEST_F(SceneRenderTest, APaintedTextureIsMadeWhenFirstDrawn) {
    int painted = 0;
    // The painter returns the four bytes of a single opaque red pixel, matching the 1 by 1 size,
    // and counts its runs.
    auto red = std::make_shared<Texture>(1, 1, [&painted] {
        ++painted;
        return std::vector<uint8_t>{255, 0, 0, 255};
    });
    Camera& cam = AddCamera();
    AddSun();
    MeshRenderer& box = AddBox({0, 1, 0}, Color::White());
    box.material->texture = red;
    // Handing the texture to a material must not run the painter yet.
    EXPECT_EQ(painted, 0);
    EXPECT_EQ(DominantHue(Shoot(cam).GetPixel(80, 45)), Hue::kRed);
    // Shot a second time so that the count below proves the painted pixels are kept.
    EXPECT_EQ(DominantHue(Shoot(cam).GetPixel(80, 45)), Hue::kRed);
    EXPECT_EQ(painted, 1);
}

// Merged batches skip the faces that point away from the eye; from any side the picture must
// match drawing every object on its own.
struct Viewpoint {
    // Names the test, under the same limits as any GoogleTest parameter name.
    const char* name;
    Vec3 eye;
    bool skips_faces;             // from inside the batch every facing is in view
    float orthographic_size = 0;  // 0: perspective
    // The default lies among the crates, which stand at z 6 to 9.
    Vec3 look_at{0, 0, 6};
};

class BatchingTest : public wheelie_test::GlTest,
                     public ::testing::WithParamInterface<Viewpoint> {};

// Draws one scene twice, with batching and then without, and takes the second picture as the
// reference. Camera, crates and sun stay untouched in between, so a difference can only come from
// batching.
TEST_P(BatchingTest, CutsDrawCallsWithoutChangingThePicture) {
    Camera& cam = AddCamera(320, 180);
    cam.transform().SetPosition(GetParam().eye);
    cam.transform().LookAt(GetParam().look_at);
    // The same number chooses the projection and gives its size; 0 leaves the camera in
    // perspective.
    cam.orthographic = GetParam().orthographic_size > 0;
    cam.orthographic_size = GetParam().orthographic_size;
    AddSun();
    auto mesh = MakeBox({0.8f, 0.8f, 0.8f});
    std::shared_ptr<Material> mats[4];
    // Hues 0, 0.25, 0.5 and 0.75, far enough apart that a crate given the wrong material counts as
    // a difference.
    for (int i = 0; i < 4; ++i)
        mats[i] = std::make_shared<Material>(ColorFromHSV(i / 4.0f, 0.8f, 0.9f));
    for (int i = 0; i < 200; ++i) {
        auto& o = world.CreateObject("crate");
        // The remainder picks one of 20 columns, the integer division one of 10 rows. Crate 47 is
        // in column 7 and row 2 with depth step 2, which puts it at (-2.5, -1.2, 9).
        o.transform().SetPosition({(i % 20) - 9.5f, (i / 20) * 0.9f - 3, 6 + (i % 3) * 1.5f});
        if (i % 7 == 0)
            o.transform().SetEulerAngles({0, 30, 10});  // faces off the axes
        // A negative scale on one axis reverses the winding of the triangles, so a wrong choice of
        // front and back faces would show up here.
        if (i % 11 == 0)
            o.transform().SetLocalScale({-1, 1.5f, 1});  // mirrored
        auto& r = o.AddComponent<MeshRenderer>(mesh, mats[i % 4]);
        // Even crates use materials 0 and 2 and odd ones 1 and 3, so the merged and the instanced
        // half each mix two materials.
        r.is_static = i % 2 == 0;  // half merged, half instanced
    }
    Texture batched = Shoot(cam);
    // Taken as a copy, because the next shot replaces the renderer's counts.
    RenderStats merged = renderer->stats();
    renderer->batching = false;
    Texture single = Shoot(cam);
    RenderStats separate = renderer->stats();
    EXPECT_LE(merged.draw_calls, 30);
    EXPECT_GE(separate.draw_calls, 200);
    if (GetParam().skips_faces) {
        EXPECT_LT(merged.triangles, separate.triangles) << "faces turned away were sent";
    }
    // Pixels are counted rather than required to be equal, since edges may round differently. With
    // 320 by 180 pixels the limit is 288, half a percent of the picture.
    int differing = 0;
    for (int y = 0; y < batched.height(); ++y)
        for (int x = 0; x < batched.width(); ++x)
            if (!Near(batched.GetPixel(x, y), single.GetPixel(x, y), 0.03f))
                ++differing;
    EXPECT_LT(differing, batched.width() * batched.height() / 200) << "pictures should match";
}

// The orthographic view looks along (-5, 0, 8.7), which runs against +X, so +X faces are in view
// wherever the eye stands. Its eye at x -9.2 is left of the nearest such face at about -9.1, and
// choosing faces by eye position, as perspective allows, would drop them.
INSTANTIATE_TEST_SUITE_P(
    Views, BatchingTest,
    ::testing::Values(Viewpoint{"Front", {0, 1, -10}, true}, Viewpoint{"Behind", {2, 1, 22}, true},
                      Viewpoint{"Above", {0, 14, 7}, true}, Viewpoint{"Below", {1, -12, 5}, true},
                      Viewpoint{"Side", {-20, 2, 7}, true},
                      Viewpoint{"Inside", {0.3f, 0.2f, 7.4f}, false},
                      // Sees the +X faces though it stands left of them all.
                      Viewpoint{"Orthographic", {-9.2f, 1, -10}, false, 12, {-14.2f, 1, -1.3f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRenderTest, SunShadowsFollowTheQualityLevel) {
    Camera& cam = AddCamera();
    cam.transform().SetPosition({0, 8, -8});
    cam.transform().LookAt({0, 0, 0});
    // With the sun overhead the roof's shadow falls right beneath it.
    AddSun({90, 0, 0});                                                 // straight down
    AddBox({0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, 0, true, {20, 0.2f, 20});  // the ground
    AddBox({0, 2.5f, 0}, Color::Red(), 0, false, {2, 0.2f, 2});         // a roof hovering above it
    // The ground's top is at y 0.1. The roof covers z -1 to 1, so z -0.5 is in its shadow and z -4
    // is in the open. The line of sight to the shaded point passes the roof's height near z -2.7,
    // clear of its edge, so the camera sees the ground and not the roof.
    Vec3 under = cam.WorldToScreenPoint({0.f, 0.1f, -0.5f});
    Vec3 open = cam.WorldToScreenPoint({0.f, 0.1f, -4.f});
    auto brightness = [](Color c) { return c.r + c.g + c.b; };
    renderer->SetQualityLevel(2);
    Texture hi = Shoot(cam);
    // Copied while level 2 is in force, so the level 1 installed below differs from it in the
    // shadow map alone.
    QualityPreset no_shadows = renderer->quality();
    no_shadows.shadow_map_size = 0;
    renderer->SetQualityPreset(1, no_shadows);
    renderer->SetQualityLevel(1);
    Texture lo = Shoot(cam);
    float shadowed = brightness(hi.GetPixel(static_cast<int>(under.x), static_cast<int>(under.y)));
    float lit = brightness(hi.GetPixel(static_cast<int>(open.x), static_cast<int>(open.y)));
    float unshadowed =
        brightness(lo.GetPixel(static_cast<int>(under.x), static_cast<int>(under.y)));
    EXPECT_LT(shadowed, lit * 0.6f) << "quality 2 casts the roof's shadow";
    // Compares the spot under the roof in one picture with open ground in the other, which works
    // because both are the same flat grey surface.
    EXPECT_NEAR(unshadowed, lit, 0.05f) << "a level without a shadow map has no shadows";
}

TEST_F(SceneRenderTest, FogFadesFarObjectsToTheFogColour) {
    Camera& cam = AddCamera();
    // Keeps the box inside the far plane, or the pixel would show sky both times.
    cam.far_clip = 1000;
    AddSun();
    AddBox({0, 1, 290}, Color::Red(), 0, false, {40, 40, 40});  // 300 m away
    renderer->settings.fog = FogMode::kLinear;
    renderer->settings.fog_start = 10;
    renderer->settings.fog_end = 200;
    renderer->settings.fog_color = {0.9f, 0.9f, 0.9f, 1};
    // Even the box's near face, 280 m away, is past the fog's end at 200, so nothing of its red
    // may remain.
    EXPECT_TRUE(Near(Shoot(cam).GetPixel(80, 45), renderer->settings.fog_color));
    renderer->settings.fog = FogMode::kOff;
    // The same view without fog proves that the box really was behind the colour checked above.
    EXPECT_EQ(DominantHue(Shoot(cam).GetPixel(80, 45)), Hue::kRed);
}

}  // namespace

namespace {

// Many meshes seen for the first time in one frame: uploads must not move the GPU records that
// earlier draw items of the same frame still point at.
TEST_F(SceneRenderTest, ManyNewMeshesInOneFrameDrawSafely) {
    Camera& cam = AddCamera();
    AddSun();
    // Eight columns and five rows, with x from -1.05 to 1.05 and y from 0.4 to 1.6, surround the
    // camera's line of sight at height 1.
    for (int i = 0; i < 40; ++i)
        AddBox({(i % 8 - 3.5f) * 0.3f, 1 + (i / 8) * 0.3f - 0.6f, 2}, Color::Red());
    Texture shot = Shoot(cam);
    EXPECT_EQ(DominantHue(shot.GetPixel(80, 45)), Hue::kRed);
}

// Lit programs are built as draws ask for them, so one that does not compile would only show
// when some scene first needs it.
TEST_F(SceneRenderTest, EveryLitVariantBuilds) {
    using namespace engine::gles::shaders;
    for (int v = 0; v < kMeshVariants; ++v) {
        // Not every number below the limit stands for a combination in use, and the unused ones
        // are not expected to compile.
        if (!IsMeshVariantUsed(v))
            continue;
        // A new program for each variant, so no state carries over from the one before.
        engine::gles::ShaderProgram p;
        // Both stages get the same variant, because what the vertex stage puts out must match what
        // the fragment stage takes in.
        EXPECT_TRUE(p.Build("lit", WithVariant(kMeshVertex, v, "LIT_PROGRAM"),
                            WithVariant(kLitFragment, v, "LIT_PROGRAM")))
            << "variant " << v;
    }
}

// What the lit program works out per vertex and what per pixel, at the fastest and the best
// quality: fog, two-sided faces seen from behind, and a point light's pool on a big floor.
class LightingTest : public wheelie_test::GlTest, public ::testing::WithParamInterface<int> {};

TEST_P(LightingTest, FogCoversAFarBox) {
    renderer->SetQualityLevel(GetParam());
    renderer->settings.fog = FogMode::kLinear;
    renderer->settings.fog_start = 1;
    // The fog is complete at 5 m, well short of the box.
    renderer->settings.fog_end = 5;
    renderer->settings.fog_color = Color::Green();
    Camera& cam = AddCamera();
    AddSun();
    AddBox({0, 1, 0}, Color::Red());  // 9 m away: all fog
    EXPECT_TRUE(Near(Shoot(cam).GetPixel(80, 45), Color::Green()));
}

// One long floor from far behind the camera to far ahead: fog worked out at its corners alone
// would cover the stretch underfoot too.
TEST_P(LightingTest, FogOnALongFloorGrowsWithDepth) {
    renderer->SetQualityLevel(GetParam());
    renderer->settings.fog = FogMode::kLinear;
    renderer->settings.fog_start = 30;
    renderer->settings.fog_end = 60;
    renderer->settings.fog_color = Color::Green();
    Camera& cam = AddCamera();
    cam.far_clip = 1000;
    AddSun();
    auto& floor = world.CreateObject("floor");
    // The floor reaches from z -410 to 390. All its corners are hundreds of metres from the
    // camera, deep in the fog that starts at 30 and ends at 60, so blending corner values would
    // give full fog everywhere.
    floor.transform().SetPosition({0, 0, -10});
    floor.AddComponent<MeshRenderer>(MakePlane(40, 800), std::make_shared<Material>(Color::Red()))
        .cast_shadows = false;
    // The camera is at z -10, so these points on the floor are 5 m and 210 m ahead, before the
    // fog's start and past its end.
    const Vec3 near = cam.WorldToScreenPoint({0, 0, -5}), far = cam.WorldToScreenPoint({0, 0, 200});
    const Texture shot = Shoot(cam);
    EXPECT_EQ(DominantHue(shot.GetPixel(80, static_cast<int>(near.y))), Hue::kRed) << "5 m ahead";
    EXPECT_EQ(DominantHue(shot.GetPixel(80, static_cast<int>(far.y))), Hue::kGreen)
        << "210 m ahead";
}

TEST_P(LightingTest, TwoSidedFaceSeenFromBehindTakesTheSunOnThatSide) {
    renderer->SetQualityLevel(GetParam());
    Camera& cam = AddCamera();
    AddSun({0, 0, 0});  // shining along +Z, from behind the camera
    // A plane stood up facing +Z, away from the camera.
    auto& o = world.CreateObject("sheet");
    o.transform().SetPosition({0, 1, 0});
    // A quarter turn about X takes the plane's upward normal to +Z.
    o.transform().SetEulerAngles({90, 0, 0});
    auto& r = o.AddComponent<MeshRenderer>(MakePlane(20, 20),
                                           std::make_shared<Material>(Color{0.4f, 0.4f, 0.4f, 1}));
    // Without this the face would be dropped, as it is seen from behind.
    r.material->double_sided = true;
    r.cast_shadows = false;
    Color c = Shoot(cam).GetPixel(80, 45);
    // A default Light gives the sun's colour, so the sum below follows that default. Were red 1,
    // the result would be 0.4 * 1.5 = 0.6; lighting the wrong side would leave just the ambient
    // 0.2.
    const Color sun = Light().color;
    // Ambient 0.5 plus the whole sun.
    EXPECT_TRUE(
        Near(c, {0.4f * (0.5f + sun.r), 0.4f * (0.5f + sun.g), 0.4f * (0.5f + sun.b), 1}, 0.03f));
}

TEST_P(LightingTest, PointLightPoolOnABigFloorNeedsTheBestQuality) {
    const int quality = GetParam();
    renderer->SetQualityLevel(quality);
    Camera& cam = AddCamera();
    auto& floor = world.CreateObject("floor");
    floor.AddComponent<MeshRenderer>(MakePlane(60, 60), std::make_shared<Material>(Color::White()));
    auto& lamp = world.CreateObject("lamp");
    lamp.transform().SetPosition({0, 0.5f, 0});
    Light& light = lamp.AddComponent<Light>();
    light.type = LightType::kPoint;
    light.color = Color::Red();
    light.range = 3;
    light.intensity = 2;
    // The floor under the lamp, 10 m ahead and 1 m down: just below the centre.
    Color c = Shoot(cam).GetPixel(80, 53);
    // The floor is white and the lamp red, so its light shows as red above green. The corners are
    // about 42 m from the lamp and its range is 3, so light worked out there and blended inwards
    // adds nothing in the middle.
    if (quality == 2)
        EXPECT_GT(c.r, c.g + 0.3f) << "lit per pixel";
    else
        EXPECT_NEAR(c.r, c.g, 0.02f) << "lit per vertex: the floor's corners are out of reach";
}

// The lamp test branches on the value 2, so a change to this list has to be matched there.
INSTANTIATE_TEST_SUITE_P(Quality, LightingTest, ::testing::Values(0, 2));

}  // namespace
