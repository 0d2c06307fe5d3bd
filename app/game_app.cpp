#include "app/game_app.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <sstream>

#include "app/city_map.h"
#include "app/level_check.h"
#include "app/ride_report.h"
#include "content/autopilot.h"
#include "content/city_look.h"
#include "content/house_adverts.h"
#include "content/route_builder.h"
#include "content/scenes.h"
#include "content/sounds/play_clip_command.h"
#include "content/sounds/sound_bank.h"
#include "economy/stored_keys.h"
#include "engine/audio/audio_device.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/gles/gles_renderer.h"
#include "engine/gles/offscreen_context.h"
#include "engine/headless/headless_renderer.h"
#include "engine/headless/silent_audio.h"
#include "engine/input/scripted_input.h"
#include "engine/openal/openal_audio.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/app_services.h"
#include "engine/platform/desktop_url_opener.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/memory_store.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/world.h"
#include "engine/sdl/sdl_window.h"
#include "engine/sqlite/sqlite_store.h"
#include "engine/ui/ui_system.h"
#include "hud/selected_car_ui.h"
#include "races/game_manager_for_race.h"
#include "races/game_modes.h"
#include "races/inter_level_info.h"
#include "services/service_settings.h"

namespace app {
namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
// Any fixed seed: a headless ride's AI opponents are drawn alike every run.
constexpr uint32_t kHeadlessOpponentSeed = 1;

// The defaults, then the data folder's services.json, then the command line.
bool LoadServiceSettings(const std::string& folder, const LaunchOptions& options,
                         services::ServiceSettings& out) {
    const std::string path = folder + "/" + std::string(services::kServiceSettingsFile);
    if (engine::files::Exists(path)) {
        auto text = engine::files::Read(path);
        std::string error;
        if (!text || !services::ReadServiceSettings(*text, out, error)) {
            engine::Log::Error(path + ": " + (text ? error : "cannot be read"));
            return false;
        }
    }
    if (options.adverts)
        out.adverts = *options.adverts;
    return true;
}

bool LoadTimeline(const std::string& path, engine::InputTimeline& out) {
    std::string error;
    auto timeline = engine::InputTimeline::Load(path, error);
    if (!timeline) {
        engine::Log::Error(error);
        return false;
    }
    out = std::move(*timeline);
    return true;
}

// Seconds since the kernel started this process, so loading the libraries counts too. The start
// is known to a clock tick (10 ms), rounded down: the figure errs long. Negative when unknown.
double SecondsSinceLaunch() {
    std::ifstream file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The start time is field 22; the name in field 2 may hold blanks, so count after its ')'.
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    for (int i = 3; i < 22; ++i) fields >> field;
    unsigned long long start_ticks = 0;
    if (!(fields >> start_ticks))
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec) -
           static_cast<double>(start_ticks) / ticks_per_second;
}

/// The display backends: a window with GL and sound, or nothing drawn and nothing heard.
struct Presentation {
    engine::Window* window = nullptr;
    engine::Renderer* renderer = nullptr;
};

bool ProvideDisplay(engine::World& world, const LaunchOptions& options, Presentation& out) {
    if (options.headless) {
        // The screen a window of that size would have: pointer positions of a timeline meet
        // the same control layout headless as in the window. Nothing is drawn while the ride
        // runs; a screenshot is drawn on an off-screen context.
        world.input().SetScreenSize(
            {static_cast<float>(options.width), static_cast<float>(options.height)});
        out.renderer = &world.Provide(engine::CreateHeadlessRenderer(world, [&world](int w, int h) {
            return engine::CreateOffscreenGlesRenderer(world, w, h);
        }));
        return true;
    }
    engine::WindowSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.fullscreen = options.fullscreen;
    auto window = engine::CreateSdlWindow(world, settings);
    if (!window)
        return false;
    out.window = &world.Provide(std::move(window));
    return true;
}

// The real sound device, for a clip played to listen to; null when only the silent twin opens.
std::unique_ptr<engine::AudioDevice> OpenSpeakers(engine::World& world) {
    auto device = engine::CreateOpenAlAudio(world);
    if (device->backend() != "openal")
        return nullptr;
    return device;
}

/// What the loop and the outputs need from the composed world.
struct Composed {
    engine::Renderer* renderer = nullptr;
    RideRecorder* recorder = nullptr;
};

// The store, the adverts, the settings and the platform services. False on bad settings.
bool ProvideServices(engine::World& world, const engine::AppFolders& folders,
                     const LaunchOptions& options) {
    services::ServiceSettings service_settings;
    if (!LoadServiceSettings(folders.persistent_data, options, service_settings))
        return false;
    // A level check starts every level on a new player's progress and leaves the player's own.
    if (options.check_levels.empty())
        world.Provide<engine::KeyValueStore>(engine::OpenSqliteStore(folders.persistent_data));
    else
        world.Provide<engine::KeyValueStore>(std::make_unique<engine::MemoryStore>());
    // Our own house adverts: nothing here ever contacts an advert network.
    world.Provide<engine::AdvertService>(
        std::make_unique<content::HouseAdverts>(world, service_settings));
    world.Provide(std::make_unique<services::ServiceSettings>(service_settings));
    world.Provide(std::make_unique<engine::AppServices>(
        folders, std::make_unique<engine::DesktopUrlOpener>(), [&world] { world.RequestQuit(); }));
    return true;
}

// The backends for display, input, UI, physics and sound. Null when one of them cannot start.
engine::Renderer* ProvideBackends(engine::World& world, const LaunchOptions& options,
                                  engine::InputTimeline timeline, const std::string& cache) {
    // Order matters: the frame loop calls services in the order they are provided. Devices are
    // read first, then the script, then the UI routes what they produced.
    // Reading the font and opening the sound device need no window: they run while the window
    // and its GL context are made, which takes longest of all. SDL starts first: it may fork as
    // it starts, and a fork must not find another thread holding the allocator's lock.
    if (!options.headless && !engine::StartSdlVideo()) {
        engine::Log::Error("no window could be opened; run with --headless");
        return nullptr;
    }
    std::string ui_error;
    auto ui_made = std::async(std::launch::async, [&world, &ui_error] {
        return engine::ui::UiSystem::Create(world, &ui_error);
    });
    std::future<std::unique_ptr<engine::AudioDevice>> speakers;
    if (!options.headless)
        speakers =
            std::async(std::launch::async, [&world] { return engine::CreateOpenAlAudio(world); });
    Presentation display;
    if (!ProvideDisplay(world, options, display)) {
        engine::Log::Error("no window could be opened; run with --headless");
        return nullptr;
    }
    if (!options.input_file.empty())
        world.Provide(std::make_unique<engine::ScriptedInput>(world, std::move(timeline)));
    auto ui = ui_made.get();
    if (!ui) {
        engine::Log::Error(ui_error);
        return nullptr;
    }
    engine::ui::UiSystem& ui_system = world.Provide(std::move(ui));
    // Headless, nothing draws the UI: its widgets are laid out for input but never turned into
    // triangles, unless a screenshot will show them.
    ui_system.build_draw_lists = !options.headless || !options.screenshot.empty();
    world.shows_pictures = ui_system.build_draw_lists;
    world.Provide<engine::PhysicsWorld>(
        engine::CreateBulletPhysics(world, cache.empty() ? std::string() : cache + "/shapes"));
    if (options.headless)
        world.Provide(engine::CreateSilentAudio(world));
    else
        world.Provide(speakers.get());
    if (display.window)
        display.renderer = &world.Provide(engine::CreateGlesRenderer(world, *display.window));
    if (!display.renderer) {
        engine::Log::Error("the renderer could not start");
        return nullptr;
    }
    engine::Renderer* renderer = display.renderer;
    ui_system.on_frame_built = [renderer](const engine::ui::UiFrame& frame) {
        renderer->SubmitUi(frame.screen);
        for (const auto& draw : frame.world)
            renderer->SubmitWorldUi(draw.list, draw.model, draw.layer);
    };
    return renderer;
}

// The bike the garage last rode, as its level select would start it; bike 0 when none is stored.
int StoredBike(engine::World& world) {
    const auto* store = world.Get<engine::KeyValueStore>();
    const int bike = store ? store->GetInt(economy::keys::kLastBike) : 0;
    return bike >= 0 && bike < economy::kGarageBikeCount ? bike : 0;
}

// The objects the command line asks for, which outlive every scene load; returns the recorder.
RideRecorder& CreateLaunchObjects(engine::World& world, const LaunchOptions& options) {
    auto hud_options = std::make_unique<hud::HudOptions>();
    hud_options->tutorial = options.tutorial.value_or(!options.headless);
    world.Provide(std::move(hud_options));
    if (options.bike >= 0 || options.autopilot || options.level) {
        // The garage normally makes this choice; a bike alone from the command line means free
        // ride, a level its own mode on the bike last ridden unless --bike names one.
        engine::GameObject& holder = world.CreateObject("InterLevelInfo");
        auto& info = holder.AddComponent<races::InterLevelInfo>();
        info.BikeChoice = options.bike >= 0 ? options.bike : StoredBike(world);
        info.gameMode = races::gameModes::freeRoam;
        if (options.level) {
            info.levelChoice = *options.level;
            info.gameMode = races::ModeOfLevel(*options.level);
        }
    }
    if (options.autopilot) {
        engine::GameObject& pilot = world.CreateObject("Autopilot");
        world.DontDestroyOnLoad(pilot);
        pilot.AddComponent<content::Autopilot>().routeName = content::kLongestRoute;
    }
    engine::GameObject& recorder_object = world.CreateObject("RideRecorder");
    world.DontDestroyOnLoad(recorder_object);
    return recorder_object.AddComponent<RideRecorder>();
}

// Scenes, services, backends and launch objects. 0 when the world is ready, else the exit code.
int Compose(engine::World& world, const engine::AppFolders& folders, const LaunchOptions& options,
            Composed& out) {
    content::RegisterScenes(world);
    content::SetRidingTimeOfDay(
        content::ParseTimeOfDay(options.time_of_day).value_or(content::TimeOfDay::kDay));
    if (!world.scenes().Has(options.scene)) {
        engine::Log::Error("no scene " + std::to_string(options.scene) +
                           " (scenes are 0, 1 and 2)");
        return 2;
    }
    engine::InputTimeline timeline;
    if (!options.input_file.empty() && !LoadTimeline(options.input_file, timeline))
        return 2;
    if (!ProvideServices(world, folders, options))
        return 2;
    out.renderer = ProvideBackends(world, options, std::move(timeline), folders.cache);
    if (!out.renderer)
        return 1;
    out.recorder = &CreateLaunchObjects(world, options);
    return 0;
}

void LoadFirstScene(engine::World& world, const LaunchOptions& options) {
    world.LoadScene(options.scene);
    engine::Log::Info("Scene " + std::to_string(options.scene) + " (" +
                      world.scenes().Name(options.scene) + ") loaded");
}

// Runs frames of the loaded scene until the world quits, the frame or time limit is reached or
// `done` holds after a frame. Headless frames are a fixed length; windowed ones take the real
// time between them. Returns the number of frames run.
long RunLoop(engine::World& world, const LaunchOptions& options, content::SoundBank& sounds,
             const std::function<bool()>& done = {}) {
    long frames = 0;
    auto last = std::chrono::steady_clock::now();
    while (!world.quit_requested()) {
        if (options.frames && frames >= *options.frames)
            break;
        if (options.seconds && world.time().unscaled_time() >= *options.seconds - 1e-9)
            break;
        float dt = kHeadlessFrameTime;
        if (!options.headless) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        sounds.Deliver();
        world.Frame(dt);
        if (++frames == 1) {
            char line[64];
            std::snprintf(line, sizeof line, "First frame %.3f s after launch",
                          SecondsSinceLaunch());
            engine::Log::Info(line);
        }
        if (done && done())
            break;
    }
    return frames;
}

// The ride report and the screenshot the options ask for, then the summary lines. Returns the
// exit code: 1 when an output could not be written.
int WriteOutputs(engine::World& world, const LaunchOptions& options, const Composed& composed,
                 long frames) {
    int code = 0;
    if (!options.report.empty()) {
        if (engine::files::Write(options.report, RideReportJson(composed.recorder->report())))
            engine::Log::Info("Ride report written to " + options.report);
        else
            code = 1;
    }
    if (!options.screenshot.empty()) {
        if (composed.renderer->Screenshot(options.screenshot))
            engine::Log::Info("Screenshot written to " + options.screenshot);
        else
            code = 1;
    }
    engine::Log::CloseFile();
    std::printf("Ran %ld frames, %.2f s of game time, in scene %d\n", frames,
                world.time().unscaled_time(), world.scenes().active());
    const RideReport& ride = composed.recorder->report();
    if (!ride.bike.empty())
        std::printf(
            "Rode %s %.0f m, top speed %.0f km/h, %d crash%s; now at (%.1f, %.1f, %.1f) in gear "
            "%d\n",
            ride.bike.c_str(), ride.distance, ride.max_speed, ride.crashes,
            ride.crashes == 1 ? "" : "es", ride.position.x, ride.position.y, ride.position.z,
            ride.gear);
    return code;
}

// One checked ride of `level` in a world of its own; an AI race against opponent template
// `opponent` (−1: as drawn). `opponents` gets the number of templates the scene holds.
std::optional<LevelCheck> RideLevel(const LaunchOptions& options, const engine::AppFolders& folders,
                                    content::SoundBank& sounds, int level, int opponent,
                                    int& opponents) {
    LaunchOptions ride = options;
    ride.level = level;
    ride.check_levels = {level};
    if (ride.bike < 0)
        ride.bike = kLevelCheckBike;
    ride.seconds = options.seconds.value_or(kLevelCheckSeconds);
    engine::World world;
    Composed composed;
    if (Compose(world, folders, ride, composed) != 0)
        return std::nullopt;
    LoadFirstScene(world, ride);
    opponents = 0;
    if (auto* race = world.FindFirst<races::GameManagerForRace>()) {
        race->opponentChoice = opponent;
        opponents = static_cast<int>(race->opponents.size());
    }
    double route_end = -1;
    RunLoop(world, ride, sounds, [&] {
        const RideReport& report = composed.recorder->report();
        const double now = world.time().unscaled_time();
        if (!report.autopilot_completed)
            route_end = -1;
        else if (route_end < 0)
            route_end = now;
        return LevelRideOver(report, route_end < 0 ? 0 : static_cast<float>(now - route_end));
    });
    return JudgeLevelRide(level, composed.recorder->report());
}

// Rides each level of the check and prints its verdict; an AI race is ridden against every
// opponent, as any of them may be drawn. Exit code 0 when every level was finished, 1 when one
// was not, 2 when a world could not be composed.
int CheckLevels(const LaunchOptions& options, const engine::AppFolders& folders,
                content::SoundBank& sounds) {
    bool all_finished = true;
    for (const int level : options.check_levels) {
        int opponents = 0;
        std::optional<LevelCheck> check = RideLevel(options, folders, sounds, level, 0, opponents);
        if (!check)
            return 2;
        if (races::ModeOfLevel(level) == races::gameModes::AIRace && opponents > 1) {
            std::vector<LevelCheck> rides{*check};
            for (int i = 1; i < opponents; ++i) {
                std::optional<LevelCheck> ride =
                    RideLevel(options, folders, sounds, level, i, opponents);
                if (!ride)
                    return 2;
                rides.push_back(*ride);
            }
            check = CombineOpponentRides(rides);
        }
        std::printf("%s\n", LevelCheckJson(*check).c_str());
        std::fflush(stdout);
        all_finished = all_finished && check->finished;
    }
    engine::Log::CloseFile();
    return all_finished ? 0 : 1;
}

}  // namespace

int RunGame(const LaunchOptions& options) {
    if (!options.play_clip.empty())
        return content::PlayClipCommand(options.play_clip, options.clip_out, OpenSpeakers);
    if (!options.map.empty())
        return WriteCityMap(options.map);

    engine::AppFolders folders = engine::ResolveAppFolders(options.data_dir);
    if (!engine::Log::OpenFile(folders.logs))
        engine::Log::Error("cannot write logs to " + folders.logs);
    // Sounds take longest to make: start them first, so the first frame need not wait for them.
    content::SoundBank& sounds = content::SoundBank::Shared();
    sounds.StartLoading(folders.cache.empty() ? std::string() : folders.cache + "/sounds",
                        !options.headless);
    if (!options.check_levels.empty())
        return CheckLevels(options, folders, sounds);
    engine::World world;
    Composed composed;
    if (const int code = Compose(world, folders, options, composed))
        return code;
    LoadFirstScene(world, options);
    if (options.headless)
        if (auto* race = world.FindFirst<races::GameManagerForRace>(true))
            race->SeedOpponentDraw(kHeadlessOpponentSeed);
    const long frames = RunLoop(world, options, sounds);
    return WriteOutputs(world, options, composed, frames);
}

}  // namespace app
