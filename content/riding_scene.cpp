#include "content/riding_scene.h"

#include <string>

#include "ai/ai_path.h"
#include "ai/zel_mesh.h"
#include "ai/zel_mesh_finder.h"
#include "cameras/bike_camera.h"
#include "content/air_time_hud.h"
#include "content/area_keeper.h"
#include "content/bike_builder.h"
#include "content/city_builder.h"
#include "content/city_layout.h"
#include "content/city_look.h"
#include "content/course_platforms.h"
#include "content/economy_builder.h"
#include "content/level_builder.h"
#include "content/level_layout.h"
#include "content/parkour_courses.h"
#include "content/quarry_layout.h"
#include "content/race_hud.h"
#include "content/rider_figure.h"
#include "content/riding_controls.h"
#include "content/route_builder.h"
#include "content/route_network_builder.h"
#include "content/sounds/sound_bank.h"
#include "economy/stored_keys.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"
#include "hud/city_changer.h"
#include "hud/data_collector.h"
#include "hud/get_rewards.h"
#include "hud/in_air_controls.h"
#include "hud/selected_car_ui.h"
#include "races/car_selection.h"
#include "races/checkpoint_resetter.h"
#include "races/game_manager_for_race.h"
#include "races/game_modes.h"
#include "races/player_position.h"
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

// Metres right of the street's middle where the opponent starts an AI race; the rider starts as
// far to the left. Both lanes pass a ramp on the street's middle (6 m wide) without a swerve a
// fast bike cannot follow, inside the 12 m gates and the rider's start marker (16 m across).
constexpr float kOpponentLane = 3.5f;
// Opponent bikes and the difficulty each rides at.
constexpr struct {
    int bike;
    int skill;
} kOpponents[] = {{1, 2}, {3, 2}};

// Every level's lane for the autopilot, and each AI race's record: the rider's route markers
// and the opponent's route. The markers show only while their race runs.
void BuildLevelRoutes(engine::World& world, engine::GameObject& parent,
                      const std::vector<LevelLayout>& levels, const CityLayout& city,
                      const std::vector<ParkourCourse>& courses, races::GameManagerForRace& gmr) {
    for (const LevelLayout& l : levels) {
        if (l.level < static_cast<int>(courses.size())) {
            BuildRoute(
                world,
                BuildParkourRoute(LevelRouteName(l.level), courses[static_cast<size_t>(l.level)]),
                &parent);
            continue;
        }
        const bool ai_race = races::ModeOfLevel(l.level) == races::gameModes::AIRace;
        const float lane = ai_race ? -kOpponentLane : 0;
        BuildRoute(world, BuildCourseRoute(LevelRouteName(l.level), l, city, lane), &parent);
        if (!ai_race)
            continue;
        const int record = races::RaceRecordIndex(l.course_name);
        if (record < 0)
            continue;
        if (static_cast<int>(gmr.allLevels.size()) <= record)
            gmr.allLevels.resize(static_cast<size_t>(record) + 1);
        races::levels& r = gmr.allLevels[static_cast<size_t>(record)];
        r.name = l.race_name;
        r.startPoint = 0;
        r.opponentSkill = l.opponent_skill;
        ai::AI_Path& markers =
            BuildRoute(world, BuildCourseMarkers(l.course_name + " Rider", l, lane), &parent, true);
        markers.game_object().SetActive(false);
        r.Player_Race_Path = markers;
        r.endPoint = static_cast<int32_t>(markers.nodes.size()) - 1;
        r.Ai_Race_Path = BuildRoute(
            world, BuildCourseRoute(l.course_name + " Opponent", l, city, kOpponentLane), &parent);
    }
}

// The drive was tuned with its own flight push and no drag: the air-time component only times
// flights here.
void TimeFlightsOnly(const BuiltBike& b) {
    auto* air = b.root->GetComponent<hud::In_Air_Controls>();
    air->groundDrag = air->inAirDrag = air->downForce = 0;
    b.manager->theIAC = air;
}

// Hidden opponent templates: a bike with its AI rider and its own race manager.
void BuildOpponents(engine::World& world, races::GameManagerForRace& gmr, engine::Vec3 at) {
    engine::GameObject& parent = world.CreateObject("Opponents");
    for (const auto& o : kOpponents) {
        BuiltBike b = BuildBike(world, o.bike, &parent, at);
        b.root->tag = "AI_Bike";
        b.manager->this_tag = races::Checkpoint_Resetter::kOpponentTag;
        b.manager->roadLayers = engine::MaskOf(kRoadLayer);
        b.control->activeControl = false;
        TimeFlightsOnly(b);
        AddAIRider(*b.root, o.skill);
        b.root->SetActive(false);
        gmr.opponents.push_back(*b.root);
    }
}

// The arrow over the rider's head that turns toward the next checkpoint of a checkpoint race;
// hidden outside one. An arrow pointing along its object's forward.
engine::GameObject& BuildGuideArrow(engine::World& world, engine::GameObject& bike) {
    engine::GameObject& arrow = world.CreateObject("GuideArrow", &bike);
    // Floating just ahead of the rider's head: the follow camera sees it above the bike, clear of
    // the road the rider steers by. Laid flat on the road it read as a smear.
    arrow.transform().SetLocalPosition({0, 2.3f, 1.5f});
    const std::vector<engine::Vec2> outline = {{-0.12f, -0.45f}, {0.12f, -0.45f}, {0.12f, 0.05f},
                                               {0.32f, 0.05f},   {0, 0.5f},       {-0.32f, 0.05f},
                                               {-0.12f, 0.05f}};
    // A dark rim round the arrow: it stands out over a bright sky or a lit wall as over the road.
    std::vector<engine::Vec2> rim;
    constexpr float kRim = 0.06f;
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const engine::Vec2 a = outline[(i + n - 1) % n], p = outline[i], c = outline[(i + 1) % n];
        auto normal = [](engine::Vec2 from, engine::Vec2 to) {
            const engine::Vec2 d = (to - from).Normalized();
            return engine::Vec2{d.y, -d.x};
        };
        const engine::Vec2 n1 = normal(a, p), n2 = normal(p, c);
        // The mitre: both edges move out by the same width.
        rim.push_back(p + (n1 + n2) * (kRim / (1 + n1.x * n2.x + n1.y * n2.y)));
    }
    constexpr engine::Color kArrowColor{0.2f, 1, 0.45f, 1};
    auto glow = std::make_shared<engine::Material>(kArrowColor);
    glow->emission = kArrowColor * 0.8f;
    glow->lit = false;
    auto dark = std::make_shared<engine::Material>(engine::Color{0.02f, 0.08f, 0.04f, 1});
    dark->lit = false;
    // The outline points up its plane's +Y. Tipped 55 degrees forward from upright, the tip
    // points along the arrow object's forward and the face leans back toward the camera behind.
    engine::GameObject& shape = world.CreateObject("Shape", &arrow);
    shape.transform().SetLocalRotation(engine::Quat::Euler(55, 0, 0));
    shape.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    shape.AddComponent<engine::MeshRenderer>(engine::MakeExtrudedOutline(outline, 0.2f), glow)
        .cast_shadows = false;
    engine::GameObject& back = world.CreateObject("Rim", &shape);
    back.transform().SetLocalPosition({0, 0, 0.05f});
    back.AddComponent<engine::MeshRenderer>(engine::MakeExtrudedOutline(rim, 0.1f), dark)
        .cast_shadows = false;
    arrow.SetActive(false);
    return arrow;
}

// The quarry behind its tunnel, and the changer in the tunnel that shows one area or the other;
// the keeper shows the quarry to a rider put there by a level's start.
void BuildQuarry(engine::World& world, engine::GameObject& manager, engine::GameObject& city,
                 const CityLayout& district, ai::ZelMesh& district_network,
                 hud::Selected_Car_UI& ui) {
    const QuarryFrame frame = QuarryFrameOf(district);
    const CityLayout quarry_layout = BuildQuarryLayout(frame);
    engine::GameObject& tunnel =
        BuildCity(world, BuildTunnelLayout(frame), RidingTimeOfDay(), "OffraodTunnel");
    engine::GameObject& quarry = BuildCity(world, quarry_layout, RidingTimeOfDay(), "Quarry");
    BuildCoursePlatforms(world, quarry, BuildParkourCourses(frame));
    ai::ZelMesh& quarry_network = BuildRouteNetwork(world, "Quarry", quarry_layout);

    const ChangerVolume volume = TunnelChanger(frame);
    engine::GameObject& border = world.CreateObject("CityChanger");
    border.transform().SetLocalPosition(volume.center);
    auto& box = border.AddComponent<engine::BoxCollider>();
    box.is_trigger = true;
    box.size = volume.size;
    auto& changer = border.AddComponent<hud::CityChanger>();
    changer.City = city;
    // Nothing in the district moves yet; the group is where its movable objects go.
    changer.CityMoveable = world.CreateObject("CityMoveable");
    changer.OffraodTunnel = tunnel;
    changer.otherArea = quarry;
    changer.CityMM = district_network;
    changer.otherAreaMM = quarry_network;
    changer.theSCUI = ui;
    auto& keeper = manager.AddComponent<AreaKeeper>();
    keeper.changer = changer;
    keeper.theSCUI = ui;
    keeper.reach = (frame.tunnel_east - frame.tunnel_west) / 2;
}

// The developer's route guide on a bike (key M): a line along the network's shortest baked
// route, hidden until asked for.
void AddRouteGuide(engine::World& world, engine::GameObject& bike, ai::ZelMesh& network) {
    engine::GameObject& guide = world.CreateObject("Route Guide " + bike.name);
    auto& line = guide.AddComponent<engine::LineRenderer>();
    line.start_width = line.end_width = 0.6f;
    line.start_color = line.end_color = {1, 0.2f, 0.9f, 0.8f};
    line.SetEnabled(false);
    auto& finder = bike.AddComponent<ai::ZelMesh_Finder>();
    finder.theMM = network;
    finder.theLR = line;
}

// The AI race set-up on the manager, off until a race enables it, with every level's routes and
// the opponent templates.
races::GameManagerForRace& BuildAIRaces(engine::World& world, engine::GameObject& manager,
                                        engine::GameObject& routes,
                                        const std::vector<LevelLayout>& levels,
                                        const CityLayout& layout,
                                        const std::vector<ParkourCourse>& courses) {
    auto& gmr = manager.AddComponent<races::GameManagerForRace>();
    gmr.SetEnabled(false);
    BuildLevelRoutes(world, routes, levels, layout, courses, gmr);
    BuildOpponents(world, gmr, layout.spawn_point + engine::Vec3{0, 0.5f, 0});
    return gmr;
}

}  // namespace

// NOLINTNEXTLINE(readability-function-size): the scene is one list of parts, read top to bottom
void BuildRidingScene(engine::World& world) {
    world.layers().SetName(kCityLayer, "City");
    world.layers().SetName(kBikeLayer, "Bike");
    world.layers().SetName(kHelmetLayer, "Helmet");
    CityLayoutSettings city_settings;
    CityLayout layout = BuildCityLayout(city_settings);
    engine::GameObject& city = BuildCity(world, layout, RidingTimeOfDay());
    BuildSkyAndSun(world, RidingTimeOfDay());
    BuildEconomy(world);
    engine::GameObject& routes = world.CreateObject("AI Routes");
    for (const Route& route : BuildDistrictRoutes(city_settings, layout))
        BuildRoute(world, route, &routes);
    ai::ZelMesh& district_network = BuildRouteNetwork(world, "District", layout);
    std::vector<LevelLayout> levels = BuildLevelLayouts(city_settings);

    engine::GameObject& manager = world.CreateObject("Manager");
    auto& rewards = manager.AddComponent<hud::GetRewards>();
    LoadRewards(rewards);
    // The star thresholds and time limits measured by the level check live in the same table.
    ApplyLevelTimes(levels, rewards.allRewards);
    auto& collector = world.CreateObject("DataCollector").AddComponent<hud::DataCollector>();
    services::Sound_Manager& sound = BuildSoundManager(world);
    races::GameManagerForRace& gmr = BuildAIRaces(world, manager, routes, levels, layout,
                                                  BuildParkourCourses(QuarryFrameOf(layout)));

    engine::GameObject& camera = world.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.transform().SetLocalPosition(layout.spawn_point + engine::Vec3{0, 3, -7});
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
        // The rider's route tracker, on only in an AI race.
        auto& tracker = b.root->AddComponent<races::playerPosition>();
        tracker.theCR = b.manager;
        tracker.SetEnabled(false);
        TimeFlightsOnly(b);
        b.manager->helper = BuildGuideArrow(world, *b.root);
        b.manager->useHelper = true;
        AddRouteGuide(world, b.control->game_object(), district_network);
        bikes.push_back(b);
    }

    // The HUD before the bike selection: the HUD's start hides every race panel, and the
    // selection's start then shows those of the level it starts.
    hud::Selected_Car_UI& ui = BuildRaceHud(world, manager);
    auto& selection = manager.AddComponent<races::Car_Selection>();
    for (auto& b : bikes) selection.allBikes.push_back(b.control);
    selection.theBikeCaM = bike_camera;
    gmr.theCRS = selection;
    gmr.theCamera = bike_camera;
    ui.theCS = &selection;
    bike_camera.scui = &ui;
    ui.theMM = district_network;
    ui.theSM = sound;
    ui.theBikeCam = bike_camera;
    ui.theRADS = BuildRideAdverts(world);
    collector.theSCUI = ui;
    BuildQuarry(world, manager, city, layout, district_network, ui);
    BuildAirTimeHud(world, *ui.gameUI);
    // The thumb controls sit under the race prompts; the NITRO button's bar is the HUD's gauge.
    auto& controls_canvas = engine::ui::CreateCanvas(world, "Riding Controls", 1);
    ui.nitroFillImage = BuildRidingControls(controls_canvas.game_object(), bike_camera).nitro_bar;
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
    wom.allStartPositions = BuildLevels(world, levels);
    for (auto& b : bikes) b.manager->theWOM = wom;
}

}  // namespace content
