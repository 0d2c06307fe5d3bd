#include "content/riding_scene.h"

#include <string>

#include "cameras/bike_camera.h"
#include "content/bike_builder.h"
#include "content/city_builder.h"
#include "content/city_layout.h"
#include "content/city_look.h"
#include "content/economy_builder.h"
#include "content/level_builder.h"
#include "content/level_layout.h"
#include "content/race_hud.h"
#include "content/rider_figure.h"
#include "content/riding_controls.h"
#include "content/route_builder.h"
#include "content/sounds/sound_bank.h"
#include "economy/stored_keys.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"
#include "hud/data_collector.h"
#include "hud/get_rewards.h"
#include "hud/selected_car_ui.h"
#include "races/car_selection.h"
#include "races/checkpoint_resetter.h"
#include "races/game_manager_for_race.h"
#include "races/game_modes.h"
#include "races/world_objects_manager.h"
#include "services/game_settings.h"
#include "services/rewarded_ads.h"
#include "services/service_settings.h"
#include "services/sound_manager.h"
#include "vehicle/bike_control.h"

namespace content {
namespace {

// The game's reward values live in the data folder's table, one record per level.
void LoadRewards(hud::GetRewards& rewards) {
    rewards.totalLevels = races::kLevelCount;
    if (!rewards.DoesDataExists()) {
        engine::Log::Error("No reward table at " + rewards.DataPath() + ": every level pays 0");
        return;
    }
    rewards.GetData();
    if (static_cast<int>(rewards.allRewards.size()) < races::kLevelCount)
        engine::Log::Error("The reward table has " + std::to_string(rewards.allRewards.size()) +
                           " records for " + std::to_string(races::kLevelCount) + " levels");
}

// Free-ride and race music on 2D sources; the free-ride music is the one that dulls behind menus.
// The manager enables the music it picks, which then plays on awake.
services::Sound_Manager& BuildSoundManager(engine::World& world) {
    engine::GameObject& o = world.CreateObject("Sound_Manager");
    auto& bank = SoundBank::Shared();
    auto music = [&](const char* name, std::string_view clip) {
        engine::GameObject& child = world.CreateObject(name, &o);
        auto& s = child.AddComponent<engine::AudioSource>();
        s.clip = bank.Get(clip);
        s.loop = true;
        s.volume = 0.6f;
        return engine::Ref<engine::AudioSource>(s);
    };
    auto& sm = o.AddComponent<services::Sound_Manager>();
    sm.nonEventSound = music("FreeRideMusic", sounds::kMusicGarage);
    sm.eventSound = music("RaceMusic", sounds::kMusicRace);
    sm.ahpf = sm.nonEventSound;
    engine::GameObject& chime = world.CreateObject("CheckpointChime", &o);
    auto& cp = chime.AddComponent<engine::AudioSource>();
    cp.clip = bank.Get(sounds::kCheckpoint);
    cp.play_on_awake = false;
    sm.cpSound = cp;
    sm.dullOnStart = false;
    return sm;
}

// The rewarded-video wrapper of the ride (skip a checkpoint, continue, double a reward) and its
// notice for when no video can be shown.
services::Rewarded_Ads& BuildRideAdverts(engine::World& world) {
    const services::ServiceSettings defaults;
    const auto* found = world.Get<services::ServiceSettings>();
    const services::ServiceSettings& settings = found ? *found : defaults;
    auto& canvas = engine::ui::CreateCanvas(world, "Ride Adverts", 8);
    auto& ads = canvas.game_object().AddComponent<services::Rewarded_Ads>();
    ads.gameID = settings.gameID;
    ads.testMode = settings.testMode;
    auto& notice = engine::ui::CreateImage(
        canvas.game_object(), "NoAdsUI",
        engine::ui::RectPlacement::At({0.5f, 1}, {0, -60}, {900, 100}), {0.5f, 0.1f, 0.1f, 0.9f});
    engine::ui::CreateText(notice.game_object(), "Text", engine::ui::RectPlacement::Fill(10),
                           "No video available right now", 40);
    notice.game_object().SetActive(false);
    ads.noAdsUI = &notice.game_object();
    return ads;
}

}  // namespace

void BuildRidingScene(engine::World& world) {
    world.layers().SetName(kCityLayer, "City");
    world.layers().SetName(kBikeLayer, "Bike");
    world.layers().SetName(kHelmetLayer, "Helmet");
    CityLayoutSettings city_settings;
    CityLayout layout = BuildCityLayout(city_settings);
    BuildCity(world, layout, RidingTimeOfDay());
    BuildSkyAndSun(world, RidingTimeOfDay());
    BuildEconomy(world);
    engine::GameObject& routes = world.CreateObject("AI Routes");
    for (const Route& route : BuildDistrictRoutes(city_settings, layout))
        BuildRoute(world, route, &routes);

    engine::GameObject& manager = world.CreateObject("Manager");
    auto& rewards = manager.AddComponent<hud::GetRewards>();
    LoadRewards(rewards);
    world.CreateObject("DataCollector").AddComponent<hud::DataCollector>();
    services::Sound_Manager& sound = BuildSoundManager(world);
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
        // Put-backs stand the bike on the streets, kerbs, ramps and grass, clear of buildings.
        b.manager->roadLayers = engine::MaskOf(kRoadLayer);
        bikes.push_back(b);
    }

    auto& selection = manager.AddComponent<races::Car_Selection>();
    for (auto& b : bikes) selection.allBikes.push_back(b.control);
    selection.theBikeCaM = bike_camera;
    hud::Selected_Car_UI& ui = BuildRaceHud(world, manager, selection);
    bike_camera.scui = &ui;
    ui.theSM = sound;
    ui.theBikeCam = bike_camera;
    ui.theRADS = BuildRideAdverts(world);
    // The thumb controls sit under the race prompts.
    auto& controls_canvas = engine::ui::CreateCanvas(world, "Riding Controls", 1);
    BuildRidingControls(controls_canvas.game_object(), bike_camera);
    sound.gameSounds.theCS = selection;
    auto& settings = manager.AddComponent<services::Game_Settings>();
    settings.theSM = sound;
    settings.mainCam = cam;
    settings.theMGM = bike_camera;
    settings.soundsKey = economy::keys::kSoundVolume;
    settings.musicKey = economy::keys::kMusicVolume;
    settings.speedUnitKey = economy::keys::kSpeedUnit;
    settings.graphicsKey = economy::keys::kGraphics;

    auto& wom = manager.AddComponent<races::World_Objects_Manager>();
    wom.allStartPositions = BuildLevels(world, BuildLevelLayouts(city_settings));
    for (auto& b : bikes) b.manager->theWOM = wom;
}

}  // namespace content
