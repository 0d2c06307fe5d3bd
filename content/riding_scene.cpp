#include "content/riding_scene.h"

#include <string>

#include "cameras/bike_camera.h"
#include "content/bike_builder.h"
#include "content/city_builder.h"
#include "content/city_layout.h"
#include "content/level_builder.h"
#include "content/level_layout.h"
#include "content/race_hud.h"
#include "content/rider_figure.h"
#include "engine/audio_listener.h"
#include "engine/camera.h"
#include "engine/light.h"
#include "engine/renderer.h"
#include "engine/world.h"
#include "hud/data_collector.h"
#include "hud/get_rewards.h"
#include "races/car_selection.h"
#include "races/game_modes.h"
#include "races/checkpoint_resetter.h"
#include "races/game_manager_for_race.h"
#include "races/world_objects_manager.h"
#include "services/sound_manager.h"
#include "vehicle/bike_control.h"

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
    sun.AddComponent<engine::Light>().intensity = 1.1f;
}

// Rewards per level: the completion reward grows with the level; the others are bonuses.
void FillRewards(hud::GetRewards& rewards) {
    for (int i = 0; i < races::kLevelCount; ++i)
        rewards.allRewards.push_back({"Level" + std::to_string(i + 1), 500 + 100 * i, 150, 75, 0, 0});
}

}  // namespace

void BuildRidingScene(engine::World& world) {
    world.layers().SetName(kCityLayer, "City");
    world.layers().SetName(kBikeLayer, "Bike");
    world.layers().SetName(kHelmetLayer, "Helmet");
    CityLayoutSettings city_settings;
    CityLayout layout = BuildCityLayout(city_settings);
    BuildCity(world, layout);
    BuildSky(world);

    engine::GameObject& manager = world.CreateObject("Manager");
    auto& rewards = manager.AddComponent<hud::GetRewards>();
    FillRewards(rewards);
    world.CreateObject("DataCollector").AddComponent<hud::DataCollector>();
    auto& sound = world.CreateObject("Sound_Manager").AddComponent<services::Sound_Manager>();
    (void)sound;
    auto& gmr = manager.AddComponent<races::GameManagerForRace>();
    gmr.SetEnabled(false);

    engine::GameObject& camera = world.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.transform().local_position = layout.spawn_point + engine::Vec3{0, 3, -7};
    camera.transform().SetEulerAngles({12, 0, 0});
    auto& cam = camera.AddComponent<engine::Camera>();
    cam.far_clip = 700;
    camera.AddComponent<engine::AudioListener>();
    auto& bike_camera = camera.AddComponent<cameras::BikeCamera>();

    // The five bikes side by side at the spawn; the bike selection shows only the chosen one.
    engine::GameObject& all = world.CreateObject("All Bikes");
    std::vector<BuiltBike> bikes;
    for (int i = 0; i < kBikeCount; ++i) {
        BuiltBike b = BuildBike(world, i, &all, layout.spawn_point + engine::Vec3{0, 0.5f, 0});
        b.manager->theGMR = gmr;
        BuildRiderFigure(world, b.rider_seat);
        bikes.push_back(b);
    }

    auto& selection = manager.AddComponent<races::Car_Selection>();
    for (auto& b : bikes) selection.allBikes.push_back(b.control);
    selection.theBikeCaM = bike_camera;
    BuildRaceHud(world, manager, selection);

    auto& wom = manager.AddComponent<races::World_Objects_Manager>();
    wom.allStartPositions = BuildLevels(world, BuildLevelLayouts(city_settings));
    for (auto& b : bikes) b.manager->theWOM = wom;
}

}  // namespace content
