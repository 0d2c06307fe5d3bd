#include "content/riding_scene.h"

#include "content/city_builder.h"
#include "content/city_layout.h"
#include "content/rider_figure.h"
#include "engine/camera.h"
#include "engine/light.h"
#include "engine/renderer.h"
#include "engine/world.h"

namespace content {
namespace {

void BuildSky(engine::World& world) {
    if (auto* renderer = world.Get<engine::Renderer>()) {
        engine::RenderSettings& s = renderer->settings;
        s.ambient = {0.45f, 0.47f, 0.55f, 1};
        s.fog = engine::FogMode::kLinear;
        s.fog_start = 120;
        s.fog_end = 650;
        s.fog_color = {0.72f, 0.8f, 0.9f, 1};
        s.sky_horizon = s.fog_color;
    }
    engine::GameObject& sun = world.CreateObject("Sun");
    sun.transform().SetEulerAngles({50, -35, 0});
    auto& light = sun.AddComponent<engine::Light>();
    light.intensity = 1.1f;
}

}  // namespace

void BuildRidingScene(engine::World& world) {
    world.layers().SetName(kCityLayer, "City");
    CityLayout layout = BuildCityLayout();
    BuildCity(world, layout);
    BuildSky(world);

    engine::GameObject& stand = world.CreateObject("RiderPreview");
    stand.transform().local_position = layout.spawn_point + engine::Vec3{0, -0.6f, -2};
    stand.transform().SetEulerAngles({0, 200, 0});
    BuildRiderFigure(world, &stand);

    engine::GameObject& camera = world.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.transform().local_position = layout.spawn_point + engine::Vec3{0, 3, -7};
    camera.transform().SetEulerAngles({12, 0, 0});
    auto& cam = camera.AddComponent<engine::Camera>();
    cam.far_clip = 700;
}

}  // namespace content
