// Effects and UI as they reach the picture.

#include "engine/render/bloom.h"
#include "engine/render/color_aberration.h"
#include "engine/render/depth_of_field.h"
#include "engine/render/lens_flare.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/projector.h"
#include "tests/engine/gles/gl_fixture.h"

namespace {

using namespace engine;
using wheelie_test::DominantHue;
using wheelie_test::Hue;
using wheelie_test::Near;

// Adds hand-made UI quads and a brightness measure to the shared window, renderer and scene
// helpers.
class EffectsRenderTest : public wheelie_test::GlTest {
protected:
    // A quad of `color` over window pixels (x, y, w, h), optionally textured.
    static void AddQuad(DrawList2D& l, float x, float y, float w, float h, Color color,
                        const Texture* tex = nullptr, bool mask = false, float clip_w = 0) {
        // Indices count from the start of the whole list, so a second quad has to begin after the
        // vertices already there.
        uint32_t base = static_cast<uint32_t>(l.vertices.size());
        l.vertices.push_back({{x, y}, {0, 0}, color});
        l.vertices.push_back({{x + w, y}, {1, 0}, color});
        l.vertices.push_back({{x + w, y + h}, {1, 1}, color});
        l.vertices.push_back({{x, y + h}, {0, 1}, color});
        DrawCommand2D c;
        c.texture = tex;
        c.alpha_mask = mask;
        c.first_index = static_cast<uint32_t>(l.indices.size());
        c.index_count = 6;
        // With clip_w at 0 the command keeps its default clip values. Otherwise the clip starts at
        // the quad's own corner and has its full height, so only the width is cut.
        if (clip_w > 0) {
            c.clip_x = x;
            c.clip_y = y;
            c.clip_w = clip_w;
            c.clip_h = h;
        }
        // Two triangles that share the diagonal from the top-left to the bottom-right corner.
        l.indices.insert(l.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        l.commands.push_back(c);
    }
    // The sum of three channels, so a value under 0.05 means that each of them is nearly black.
    static float Brightness(Color c) { return c.r + c.g + c.b; }
};

TEST_F(EffectsRenderTest, UiDrawsOnTopWithClipAndGlyphMasks) {
    auto& o = world.CreateObject("camera");
    o.AddComponent<Camera>();
    Texture mask(2, 1, Color::White());
    mask.SetPixel(0, 0, {1, 1, 1, 0});  // left half uncovered
    // Linear filtering would blend the two texels into a ramp, and the halves would have no sharp
    // border to test.
    mask.filter_linear = false;
    DrawList2D ui;
    AddQuad(ui, 0, 0, 200, 100, Color::Red(), nullptr, false, 100);  // only the left 100 px survive
    AddQuad(ui, 300, 200, 200, 100, Color::Green(), &mask, true);
    renderer->SubmitUi(ui);
    world.Frame(1.0f / 60);
    renderer->SubmitUi(ui);                    // a new frame's list
    // Twice the 640 × 360 window, so UI positions double. The red quad's clip ends at 200, and
    // pixel 300 lies inside the quad (0 to 400) but outside the clip. The green quad covers 600 to
    // 1000 with its visible half from 800, so 900 is green and 700 is sky.
    auto shot = renderer->Capture(1280, 720);  // UI scales with the capture
    ASSERT_TRUE(shot);
    EXPECT_EQ(DominantHue(shot->GetPixel(100, 100)), Hue::kRed);
    EXPECT_TRUE(Near(shot->GetPixel(300, 100), kSky)) << "clipped away";
    EXPECT_EQ(DominantHue(shot->GetPixel(900, 500)), Hue::kGreen) << "covered half of the glyph";
    EXPECT_TRUE(Near(shot->GetPixel(700, 500), kSky)) << "uncovered half of the glyph";
}

TEST_F(EffectsRenderTest, ProjectorPutsItsTextureOnSurfacesAndSwapsIt) {
    Camera& cam = AddCamera();
    AddSun({0, 0, 0});
    // The wall's near face is at z = 2 − 0.5 = 1.5, well within the projector's reach of 5 from z
    // = 0.
    AddBox({0, 1, 2}, {0.5f, 0.5f, 0.5f, 1}, 0, true, {12, 12, 1});  // a wall facing the camera
    auto& po = world.CreateObject("decal");
    po.transform().SetPosition({0, 1, 0});
    auto& proj = po.AddComponent<Projector>();
    proj.far_clip = 5;
    proj.orthographic_size = 1;
    proj.SetTexture(std::make_shared<Texture>(4, 4, Color::Red()));
    // Pixel (80, 45) is the middle of the 160 × 90 target. DominantHue wants the other channels
    // below 0.05, so the grey of the wall must not show through the red.
    EXPECT_EQ(DominantHue(Shoot(cam).GetPixel(80, 45)), Hue::kRed);
    proj.SetTexture(std::make_shared<Texture>(4, 4, Color::Blue()));
    Texture blue = Shoot(cam);
    EXPECT_EQ(DominantHue(blue.GetPixel(80, 45)), Hue::kBlue);
    EXPECT_EQ(DominantHue(blue.GetPixel(20, 45)), Hue::kOther) << "outside the projected square";
    proj.SetEnabled(false);
    // Grey counts as kOther, so the wall is back to its own colour once the projector is off.
    EXPECT_EQ(DominantHue(Shoot(cam).GetPixel(80, 45)), Hue::kOther);
}

TEST_F(EffectsRenderTest, BloomGlowsAroundBrightThingsAboveTheThreshold) {
    Camera& cam = AddCamera();
    cam.clear = CameraClear::kSolidColor;
    cam.background = Color::Black();
    auto& box = AddBox({0, 1, 0}, Color::White(), 0, false, {1, 1, 1});
    // Unlit, so the box keeps its full white without a sun in the scene and is well above the
    // bloom threshold.
    box.material->lit = false;
    Texture plain = Shoot(cam);
    auto& bloom = cam.game_object().AddComponent<Bloom>();
    bloom.threshold = 0.5f;
    bloom.radius = 40;
    Texture glowing = Shoot(cam);
    // The box reaches to x = 0.5 and its front face is at z = −0.5, so this point is a quarter of
    // a unit outside it, where only the glow can add light.
    Vec3 edge = cam.WorldToScreenPoint({0.75f, 1, -0.5f});  // just beside the box
    int x = static_cast<int>(edge.x), y = static_cast<int>(edge.y);
    EXPECT_LT(Brightness(plain.GetPixel(x, y)), 0.05f);
    EXPECT_GT(Brightness(glowing.GetPixel(x, y)), 0.1f);
    bloom.SetEnabled(false);
    EXPECT_LT(Brightness(Shoot(cam).GetPixel(x, y)), 0.05f);
}

TEST_F(EffectsRenderTest, DepthOfFieldBlursWhatIsOutOfFocus) {
    Camera& cam = AddCamera();
    cam.clear = CameraClear::kSolidColor;
    cam.background = Color::Black();
    // The front face is at z = 29.5 and the right edge at x = 5. The black wall added next gives
    // the pixels beside the box a similar depth. Left at the cleared depth, they could blur and
    // pick up red even with the box in focus.
    auto& far_box = AddBox({0, 1, 30}, Color::Red(), 0, false, {10, 10, 1});
    far_box.material->lit = false;
    // A black wall just behind it, at nearly the same depth, in focus with it.
    AddBox({0, 1, 31}, Color::Black(), 0, false, {100, 100, 1}).material->lit = false;
    // This object has no mesh and does not show in the picture. It only lends its position as a
    // focus point, 3 units from the camera against about 40 for the box.
    auto& near_obj = world.CreateObject("bike");
    near_obj.transform().SetPosition({0, 1, -7});
    auto& dof = cam.game_object().AddComponent<DepthOfField>();
    dof.focus_range = 5;
    dof.max_blur = 20;
    Vec3 edge = cam.WorldToScreenPoint({5.3f, 1, 29.5f});  // just outside the far box's right edge
    // One more pixel to the right keeps the sample off the pixel that the edge itself may partly
    // cover.
    int x = static_cast<int>(edge.x) + 1, y = static_cast<int>(edge.y);
    // Both shots read the same pixel of the same scene, so the change of focus object alone
    // explains the difference.
    dof.focus_object = &far_box.game_object();
    EXPECT_LT(Shoot(cam).GetPixel(x, y).r, 0.05f) << "in focus: a sharp edge";
    dof.focus_object = &near_obj;
    EXPECT_GT(Shoot(cam).GetPixel(x, y).r, 0.05f) << "out of focus: red bleeds out";
}

TEST_F(EffectsRenderTest, ColourAberrationSplitsChannelsTowardsTheEdges) {
    Camera& cam = AddCamera();
    cam.clear = CameraClear::kSolidColor;
    cam.background = Color::Black();
    auto& box = AddBox({0, 1, 0}, Color::White(), 0, false, {6, 6, 1});
    box.material->lit = false;
    auto& ab = cam.game_object().AddComponent<ColorAberration>();
    ab.intensity = 0.03f;
    // The box is 6 wide and 1 deep, so this is its right edge on the front face, away from the
    // picture's centre, where the channels part more.
    Vec3 edge = cam.WorldToScreenPoint({3, 1, -0.5f});
    int y = static_cast<int>(edge.y);
    Texture shot = Shoot(cam);
    bool fringe = false;
    // Nine pixels are searched because the exact place of the fringe depends on rounding. White
    // and black both have equal red and blue, so a gap over 0.3 can only come from the split.
    for (int x = static_cast<int>(edge.x) - 4; x <= static_cast<int>(edge.x) + 4; ++x) {
        Color c = shot.GetPixel(x, y);
        if (std::fabs(c.r - c.b) > 0.3f)
            fringe = true;
    }
    EXPECT_TRUE(fringe) << "red and blue part at the box's edge";
}

TEST_F(EffectsRenderTest, FlaresLinesAndParticlesShowUp) {
    Camera& cam = AddCamera();
    cam.clear = CameraClear::kSolidColor;
    cam.background = Color::Black();
    auto& fo = world.CreateObject("tail light");
    fo.transform().SetPosition({-3, 2, 0});
    auto& flare = fo.AddComponent<LensFlare>();
    flare.color = Color::Red();
    // Starts dark, so the first shot shows that the flare adds nothing at brightness 0. The second
    // shot turns it up.
    flare.brightness = 0;
    auto& lo = world.CreateObject("route");
    auto& line = lo.AddComponent<LineRenderer>();
    line.SetPositions({{-5, 0, 0}, {5, 0, 0}});
    line.start_width = line.end_width = 0.5f;
    line.start_color = line.end_color = Color::Green();
    auto& eo = world.CreateObject("sparks");
    eo.transform().SetPosition({3, 2, 0});
    auto& sparks = eo.AddComponent<ParticleEmitter>();
    sparks.SetEmitting(false);
    sparks.start_color = Color::Blue();
    // With no speed and no gravity the particles stay at the emitter, so its projected position
    // still hits them after a frame has run.
    sparks.start_speed = 0;
    sparks.gravity = Vec3::Zero();
    sparks.start_size = 1;
    sparks.Emit(3);

    // The camera stays still, so these positions hold for both shots. The three effects stand at x
    // = −3, 0 and 3 to keep their samples apart.
    Vec3 f = cam.WorldToScreenPoint(fo.transform().position());
    Vec3 l = cam.WorldToScreenPoint({0, 0, 0});
    Vec3 p = cam.WorldToScreenPoint(eo.transform().position());
    Texture off = Shoot(cam);
    EXPECT_LT(Brightness(off.GetPixel(static_cast<int>(f.x), static_cast<int>(f.y))), 0.05f)
        << "brightness 0";
    EXPECT_EQ(DominantHue(off.GetPixel(static_cast<int>(l.x), static_cast<int>(l.y))), Hue::kGreen);
    EXPECT_GT(off.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)).b, 0.3f);
    flare.brightness = 1;
    EXPECT_GT(Shoot(cam).GetPixel(static_cast<int>(f.x), static_cast<int>(f.y)).r, 0.3f);
}

TEST_F(EffectsRenderTest, FlareFadesBehindAWallAndComesBack) {
    Camera& cam = AddCamera();
    cam.clear = CameraClear::kSolidColor;
    cam.background = Color::Black();
    AddSun();
    auto& fo = world.CreateObject("tail light");
    fo.transform().SetPosition({0, 1, 10});
    auto& flare = fo.AddComponent<LensFlare>();
    flare.color = Color::Red();
    // Leaves only the glow at the light itself, the one spot this test samples.
    flare.ghosts = 0;
    Vec3 f = cam.WorldToScreenPoint(fo.transform().position());
    // The flare fades over time, so a single frame would catch it part way. Each call also carries
    // on from the state the last one left, which makes the order of the three checks matter.
    auto glow = [&] {
        Texture shot;
        for (int i = 0; i < 20; ++i) shot = Shoot(cam);  // a third of a second to fade
        return shot.GetPixel(static_cast<int>(f.x), static_cast<int>(f.y)).r;
    };
    EXPECT_GT(glow(), 0.5f) << "in plain view";
    // Stands at z = 0, between the camera at −10 and the light at 10. Being green, it adds almost
    // no red to the sampled pixel.
    MeshRenderer& wall = AddBox({0, 1, 0}, Color::Green(), 0, false, {6, 6, 0.5f});
    EXPECT_LT(glow(), 0.05f) << "behind the wall";
    // Hiding the wall must bring the flare back, which shows that being covered is not remembered
    // for good.
    wall.game_object().SetActive(false);
    EXPECT_GT(glow(), 0.5f) << "the wall has gone";
}

}  // namespace
