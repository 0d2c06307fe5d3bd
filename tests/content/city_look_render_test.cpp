// The district as drawn: building shadows at every quality, lamps that light the road after
// dark.

#include <cstdlib>
#include <string>

#include "content/city_builder.h"
#include "content/city_look.h"
#include "engine/core/png.h"
#include "tests/engine/gles/gl_fixture.h"

namespace {

using content::CityPiece;
using content::CityPieceKind;
using engine::Color;
using engine::Vec3;

float Luma(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

class CityLookRenderTest : public wheelie_test::GlTest {
protected:
    // A straight road along Z with a pavement, on grass.
    content::CityLayout Street() {
        content::CityLayout city;
        city.pieces.push_back(
            {CityPieceKind::kGround, {0, -0.5f, 0}, {200, 1, 200}, 0, 0, {0.25f, 0.42f, 0.22f, 1}});
        city.pieces.push_back({CityPieceKind::kRoad,
                               {0, 0.01f, 0},
                               {16, 0.02f, 120},
                               0,
                               0,
                               {0.18f, 0.18f, 0.2f, 1},
                               false});
        city.pieces.push_back(
            {CityPieceKind::kKerb, {12, 0.075f, 0}, {8, 0.15f, 120}, 0, 0, {0.5f, 0.5f, 0.48f, 1}});
        city.center = {0, 0, 0};
        city.half_extents = {8, 0, 60};
        return city;
    }

    engine::Camera& LookDown(Vec3 over, float height) {
        engine::Camera& cam = AddCamera(320, 320);
        cam.transform().SetPosition(over + Vec3{0, height, 0});
        cam.transform().SetEulerAngles({90, 0, 0});
        cam.far_clip = 400;
        return cam;
    }

    Color At(const engine::Camera& cam, const engine::Texture& image, Vec3 world_point) {
        const Vec3 s = cam.WorldToScreenPoint(world_point);
        return image.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    // Saved where a failing run can be looked at.
    void Keep(const engine::Texture& image, const char* name) {
        if (const char* dir = std::getenv("WHEELIE_TEST_IMAGES"))
            engine::WritePng(image, std::string(dir) + "/" + name + ".png");
    }
};

TEST_F(CityLookRenderTest, BuildingsCastShadowsOnTheRoadAtEveryQuality) {
    content::CityLayout city = Street();
    // A road wide enough that both sample points fall on asphalt.
    city.pieces[1].size = {60, 0.02f, 120};
    city.pieces.push_back(
        {CityPieceKind::kBuilding, {0, 8, 0}, {8, 16, 8}, 0, 0, {0.72f, 0.66f, 0.58f, 1}});
    content::BuildCity(world, city, content::TimeOfDay::kDay);
    content::BuildSkyAndSun(world, content::TimeOfDay::kDay);
    engine::GameObject* sun = world.Find("Sun");
    ASSERT_NE(sun, nullptr);
    // Road points down-sun (in the building's shadow, which is some 13 m long) and up-sun.
    Vec3 away = sun->transform().forward();
    away.y = 0;
    away = away.Normalized();
    const Vec3 shaded = away * 11 + Vec3{0, 0.03f, 0}, sunny = away * -11 + Vec3{0, 0.03f, 0};
    engine::Camera& cam = LookDown({0, 0, 0}, 40);
    // Quality 0 has no shadow map: its shadows are baked into the streets.
    for (int quality = 0; quality < engine::Renderer::kQualityLevels; ++quality) {
        SCOPED_TRACE(quality);
        renderer->SetQualityLevel(quality);
        engine::Texture image = Shoot(cam);
        Keep(image, ("city_shadow_q" + std::to_string(quality)).c_str());
        const float in_shadow = Luma(At(cam, image, shaded)), in_sun = Luma(At(cam, image, sunny));
        EXPECT_LT(in_shadow, in_sun * 0.75f) << "shadow " << in_shadow << ", sun " << in_sun;
    }
}

TEST_F(CityLookRenderTest, LampsLightTheRoadUnderThemAfterDark) {
    for (content::TimeOfDay time : {content::TimeOfDay::kDusk, content::TimeOfDay::kNight}) {
        SCOPED_TRACE(static_cast<int>(time));
        engine::World& w = world;
        for (engine::GameObject* o : {w.Find("City"), w.Find("Sun"), w.Find("camera")})
            if (o)
                w.Destroy(*o);
        w.Frame(1.0f / 60);
        content::CityLayout city = Street();
        // Two lamps 30 m apart on the road's right-hand edge.
        for (float z : {-15.0f, 15.0f}) {
            city.pieces.push_back({CityPieceKind::kLampPost,
                                   {9, 3, z},
                                   {0.2f, 6, 0.2f},
                                   0,
                                   0,
                                   {0.2f, 0.22f, 0.25f, 1}});
            city.pieces.push_back({CityPieceKind::kLampHead,
                                   {8.4f, 6.1f, z},
                                   {1.4f, 0.2f, 0.4f},
                                   0,
                                   0,
                                   {1, 0.92f, 0.7f, 1},
                                   false});
        }
        content::BuildCity(world, city, time);
        content::BuildSkyAndSun(world, time);
        engine::Camera& cam = LookDown({6, 0, 0}, 45);
        engine::Texture image = Shoot(cam);
        Keep(image, time == content::TimeOfDay::kDusk ? "city_lamps_dusk" : "city_lamps_night");
        // On the road under a lamp's head, against the same distance from the kerb between them.
        const float under = Luma(At(cam, image, {6.5f, 0.03f, 15})),
                    between = Luma(At(cam, image, {6.5f, 0.03f, 0}));
        EXPECT_GT(under, between + 0.12f) << "under " << under << ", between " << between;
    }
}

}  // namespace
