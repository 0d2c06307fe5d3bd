#include "app/game_app.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "content/scenes.h"
#include "engine/app_services.h"
#include "engine/desktop_url_opener.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/sqlite/sqlite_store.h"
#include "engine/scripted_input.h"
#include "engine/world.h"

namespace app {
namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

bool LoadTimeline(const std::string& path, engine::InputTimeline& out) {
    std::ifstream file(path);
    if (!file) {
        engine::Log::Error("cannot read input file " + path);
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    auto timeline = engine::InputTimeline::Parse(text.str(), error);
    if (!timeline) {
        engine::Log::Error(path + ": " + error);
        return false;
    }
    out = std::move(*timeline);
    return true;
}

}  // namespace

int RunGame(const LaunchOptions& options) {
    engine::AppFolders folders = engine::ResolveAppFolders(options.data_dir);
    if (!engine::Log::OpenFile(folders.logs)) engine::Log::Error("cannot write logs to " + folders.logs);
    engine::World world;
    world.Provide<engine::KeyValueStore>(engine::OpenSqliteStore(folders.persistent_data));
    world.Provide(std::make_unique<engine::AppServices>(
        folders, std::make_unique<engine::DesktopUrlOpener>(), [&world] { world.RequestQuit(); }));
    content::RegisterScenes(world);
    if (!world.scenes().Has(options.scene)) {
        engine::Log::Error("no scene " + std::to_string(options.scene) + " (scenes are 0, 1 and 2)");
        return 2;
    }
    if (!options.input_file.empty()) {
        engine::InputTimeline timeline;
        if (!LoadTimeline(options.input_file, timeline)) return 2;
        world.Provide(std::make_unique<engine::ScriptedInput>(world, std::move(timeline)));
    }

    world.LoadScene(options.scene);
    engine::Log::Info("Scene " + std::to_string(options.scene) + " (" + world.scenes().Name(options.scene) +
                      ") loaded");
    long frames = 0;
    while (!world.quit_requested()) {
        if (options.frames && frames >= *options.frames) break;
        if (options.seconds && world.time().unscaled_time() >= *options.seconds - 1e-9) break;
        world.Frame(kHeadlessFrameTime);
        ++frames;
    }
    engine::Log::CloseFile();
    std::printf("Ran %ld frames, %.2f s of game time, in scene %d\n", frames, world.time().unscaled_time(),
                world.scenes().active());
    return 0;
}

}  // namespace app
