#include <cstdio>

#include "app/game_app.h"
#include "app/options.h"
#include "engine/core/log.h"
#include "engine/sdl/sdl_window.h"

int main(int argc, char** argv) {
    app::LaunchOptions options;
    std::string error;
    if (!app::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "wheelie: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("wheelie %s\n", WHEELIE_VERSION);
        return 0;
    }
    engine::Log::SetVerbose(options.verbose);
    // Without any display SDL would probe for one and print each failure; the ride goes on
    // headless instead.
    if (!options.headless && options.play_clip.empty() && !engine::SdlDisplayAvailable()) {
        engine::Log::Info("No display found: running headless");
        options.headless = true;
    }
    return app::RunGame(options);
}
