/*
 * Reads argv from left to right into a LaunchOptions, then checks the combinations that can only
 * be judged once the whole command line is known. Each branch stores its value or writes a
 * one-line error and returns false, so after a failure the options may be partly filled and are
 * not for use. Values are separate arguments, taken by two small lambdas that also move the loop
 * index past them. The usage text is a plain string of its own and shares nothing with the parser.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace app {
namespace {

// The same 2 is written out in the usage text and in the --level error, so all three change
// together.
constexpr int kRidingScene = 2;
// The usage text and the --level error spell this 34 out too.
constexpr int kLastLevel = 34;

// Succeeds only if the number takes up the whole text. from_chars stops at the first character
// that does not fit, so "12x" parses as 12 but leaves the pointer short of the end and is refused,
// though out already holds 12. Empty text, a leading space, a leading plus sign and a value too
// large for T fail as well, and leave out as it was.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

// Ranges and defaults here are typed by hand: a new option or a changed limit in ParseOptions
// needs its line here updated too.
std::string UsageText() {
    return "Usage: wheelie [options]\n"
           "  --help              show this text\n"
           "  --version           print the version\n"
           "  --headless          no window; fixed frame time, as fast as it can\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --data-dir DIR      keep saved progress and settings in DIR\n"
           "  --scene N           start in scene N (0 start, 1 garage, 2 riding)\n"
           "  --input FILE        replay the input timeline in FILE (see README)\n"
           "  --fullscreen        start fullscreen (F11 toggles)\n"
           "  --windowed          start in a window (the default)\n"
           "  --resolution WxH    window size, e.g. 1920x1080\n"
           "  --bike N            ride bike N (0 … 4)\n"
           "  --level N           start level N (0 … 34) in the riding scene\n"
           "  --report FILE       write a JSON report of the ride when the run ends\n"
           "  --screenshot FILE   write a PNG of the last frame (with --frames N: after N frames)\n"
           "  --play-clip NAME    play a generated sound (\"list\" names them all)\n"
           "  --out FILE          with --play-clip: write the sound to a WAV file instead\n"
           "  --adverts MODE      adverts are ready, none (never available) or fail (fail when "
           "shown)\n"
           "  --autopilot         the AI rider rides the level's course, or round the district\n"
           "  --tutorial on|off   show the first-run tutorial (default: on, off with --headless)\n"
           "  --verbose           also write debug lines (the bike's input) to the log file\n"
           "  --map FILE          write a PNG map of the city (streets, route network, levels)\n"
           "  --time-of-day T     ride at day, dusk or night\n";
}

// NOLINTNEXTLINE(readability-function-size): one flat pass over argv, one branch per option
bool ParseOptions(int argc, const char* const* argv, LaunchOptions& out, std::string& error) {
    // Tells "--scene 0" from no --scene at all, since 0 is also the default scene.
    bool scene_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument whatever it looks like, so "--frames --headless" tries
        // "--headless" as the number and fails. Moving i keeps the loop from reading the value as
        // an option afterwards.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        // Options naming a file or a clip: an empty name is a mistake, never "no file".
        auto name = [&](std::string& out_name, const char* what) {
            std::string_view text;
            if (!value(text))
                return false;
            if (text.empty()) {
                error = std::string(arg) + " needs " + what + ", not an empty value";
                return false;
            }
            out_name = text;
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after the flag, so a bad option later on the line still fails, and
            // the caller gets that error rather than the help request.
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--frames") {
            long n;
            if (!value(v))
                return false;
            // The parse must come first: n has no value until it succeeds, and the short circuit
            // keeps the range test from reading it.
            if (!ParseNumber(v, n) || n <= 0) {
                error = "--frames needs a whole number above 0, not '" + std::string(v) + "'";
                return false;
            }
            out.frames = n;
        } else if (arg == "--seconds") {
            double s;
            if (!value(v))
                return false;
            // from_chars also accepts "inf" and "nan". A NaN is not <= 0, so without isfinite it
            // would pass the range test.
            if (!ParseNumber(v, s) || !std::isfinite(s) || s <= 0) {
                error = "--seconds needs a number above 0, not '" + std::string(v) + "'";
                return false;
            }
            out.seconds = s;
        } else if (arg == "--data-dir") {
            if (!value(v))
                return false;
            // An empty data_dir means the platform default, so an empty value is refused rather
            // than silently choosing that folder.
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            out.data_dir = v;
        } else if (arg == "--scene") {
            if (!value(v))
                return false;
            if (!ParseNumber(v, out.scene)) {
                error = "--scene needs a scene number, not '" + std::string(v) + "'";
                return false;
            }
            scene_given = true;
        } else if (arg == "--time-of-day") {
            if (!value(v))
                return false;
            if (v != "day" && v != "dusk" && v != "night") {
                error = "--time-of-day needs day, dusk or night, not '" + std::string(v) + "'";
                return false;
            }
            out.time_of_day = std::string(v);
        } else if (arg == "--input") {
            if (!name(out.input_file, "a file name"))
                return false;
        } else if (arg == "--fullscreen") {
            out.fullscreen = true;
        } else if (arg == "--windowed") {
            // Shares one flag with --fullscreen, so the later of the two on the line wins.
            out.fullscreen = false;
        } else if (arg == "--resolution") {
            if (!value(v))
                return false;
            size_t x = v.find('x');
            int w = 0, h = 0;
            // "1920x1080" splits at index 4 into "1920" and "1080"; a second x stays in the height
            // and fails there. The npos test has to come first: npos + 1 wraps to 0, and a plain
            // "1920" would be read as both width and height.
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 160 || h < 120) {
                error =
                    "--resolution needs WIDTHxHEIGHT, e.g. 1280x720, not '" + std::string(v) + "'";
                return false;
            }
            // Larger windows are beyond what GL drivers render to (and take gigabytes).
            if (w > kMaxResolution || h > kMaxResolution) {
                const std::string most = std::to_string(kMaxResolution);
                error.assign("--resolution is at most ").append(most).append("x").append(most);
                error.append(", not '").append(v).append("'");
                return false;
            }
            out.width = w;
            out.height = h;
        } else if (arg == "--bike") {
            if (!value(v))
                return false;
            // The default −1 cannot be asked for by hand: it parses, then fails the range test.
            if (!ParseNumber(v, out.bike) || out.bike < 0 || out.bike > 4) {
                error = "--bike needs a bike number 0 to 4, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--level") {
            int n;
            if (!value(v))
                return false;
            if (!ParseNumber(v, n) || n < 0 || n > kLastLevel) {
                error = "--level needs a level number 0 to 34, not '" + std::string(v) + "'";
                return false;
            }
            // Level 0 is a real level, which is why an optional and not a zero marks that none was
            // given.
            out.level = n;
        } else if (arg == "--report") {
            if (!name(out.report, "a file name"))
                return false;
        } else if (arg == "--screenshot") {
            if (!name(out.screenshot, "a file name"))
                return false;
        } else if (arg == "--play-clip") {
            if (!name(out.play_clip, "a clip name"))
                return false;
        } else if (arg == "--out") {
            if (!name(out.clip_out, "a file name"))
                return false;
        } else if (arg == "--adverts") {
            if (!value(v))
                return false;
            services::AdvertFill fill;
            if (!services::ParseAdvertFill(v, fill)) {
                error = "--adverts needs ready, none or fail, not '" + std::string(v) + "'";
                return false;
            }
            out.adverts = fill;
        } else if (arg == "--autopilot") {
            out.autopilot = true;
        } else if (arg == "--tutorial") {
            if (!value(v))
                return false;
            if (v != "on" && v != "off") {
                error = "--tutorial needs on or off, not '" + std::string(v) + "'";
                return false;
            }
            // Either word fills the optional, so "off" is a definite choice and differs from
            // leaving the option out.
            out.tutorial = v == "on";
        } else if (arg == "--verbose") {
            out.verbose = true;
        } else if (arg == "--map") {
            if (!name(out.map, "a file name"))
                return false;
        } else {
            // Bare words end up here too, as does "--frames=10", because the whole argument is
            // compared with the option's name.
            error = "unknown option '" + std::string(arg) + "' (see --help)";
            return false;
        }
    }
    // Done after the loop so that the order of options does not matter. "--level 5" alone moves to
    // scene 2, while "--scene 1 --autopilot" stays in scene 1.
    if ((out.autopilot || out.level) && !scene_given)
        out.scene = kRidingScene;
    // Only an explicit --scene can lead here, as in "--level 5 --scene 0"; otherwise the step
    // above has already set the riding scene.
    if (out.level && out.scene != kRidingScene) {
        error = "--level is ridden in the riding scene (--scene 2)";
        return false;
    }
    // Checked last because --out may stand before --play-clip. Empty reliably means not given,
    // since the name lambda refuses empty values.
    if (!out.clip_out.empty() && out.play_clip.empty()) {
        error = "--out only goes with --play-clip NAME";
        return false;
    }
    return true;
}

}  // namespace app
