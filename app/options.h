#pragma once
// Command-line options of the wheelie executable.

#include <optional>
#include <string>

#include "services/service_settings.h"

namespace app {

struct LaunchOptions {
    bool help = false;
    bool version = false;
    /// No window; fixed frame time; runs as fast as it can.
    bool headless = false;
    /// Stop after this many frames / seconds of frame time.
    std::optional<long> frames;
    std::optional<double> seconds;
    /// Persistent data folder; empty: the platform default.
    std::string data_dir;
    /// Build index of the first scene.
    int scene = 0;
    /// Input timeline to replay.
    std::string input_file;
    /// Window: fullscreen or not, and its size in screen units.
    bool fullscreen = false;
    int width = 1280, height = 720;
    /// Write a PNG of what the player sees here when the run ends (after --frames N).
    std::string screenshot;
    /// Bike index to ride (0 … 4); −1 keeps the stored choice.
    int bike = -1;
    /// Global level number (0 … 34) to start in the riding scene as the level select would.
    std::optional<int> level;
    /// Write the ride report (JSON) here when the run ends.
    std::string report;
    /// Play (or with clip_out, write) one generated clip instead of running the game.
    std::string play_clip;
    std::string clip_out;
    /// How the advert network answers; unset keeps the data folder's services.json or the default.
    std::optional<services::AdvertFill> adverts;
    /// The AI rider rides the rider's bike along the district's longest route, in free ride in
    /// the riding scene unless --scene says otherwise.
    bool autopilot = false;
    /// Show the first-run tutorial when it has not been finished; unset: on, but off headless
    /// (scripted runs would wait on its pages).
    std::optional<bool> tutorial;
    /// Write debug lines (the bike's input traces) to the log file.
    bool verbose = false;
    /// Write a PNG map of the riding city here instead of running the game.
    std::string map;
    /// "day", "dusk" or "night": the light the riding scene loads in.
    std::string time_of_day = "day";
};

/// The largest window --resolution accepts, in screen units per side.
inline constexpr int kMaxResolution = 8192;

/// Parses argv; on failure returns false with a one-line `error`.
bool ParseOptions(int argc, const char* const* argv, LaunchOptions& out, std::string& error);
/// The --help text.
std::string UsageText();

}  // namespace app
