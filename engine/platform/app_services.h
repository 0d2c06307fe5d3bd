#pragma once
// What the game asks of the app around it: its folders, version and identifier, quitting,
// the screen-sleep setting, URL escaping and opening addresses.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/url_opener.h"

namespace engine {

/// Where the game's files live; every path is absolute, or empty when it cannot be found.
struct AppFolders {
    /// Progress and screenshots: --data-dir, $XDG_DATA_HOME/wheelie or ~/.local/share/wheelie.
    std::string persistent_data;
    /// Run logs: $XDG_STATE_HOME/wheelie or ~/.local/state/wheelie.
    std::string logs;
    /// Files the game can make again, kept to start faster: $XDG_CACHE_HOME/wheelie or
    /// ~/.cache/wheelie.
    std::string cache;
    /// Read-only content: the installed share/wheelie, or the source tree's data/ when run
    /// from the build tree.
    std::string raw_data;
};

/// Reads an environment variable; null when unset.
using EnvLookup = std::function<const char*(const char* name)>;

/// The folders for this run. `data_dir` overrides the persistent folder when not empty;
/// `exe_folder` is where the running program lives (empty: found from /proc).
AppFolders ResolveAppFolders(const std::string& data_dir = {}, const EnvLookup& env = {},
                             const std::string& exe_folder = {});

/// Form encoding for a URL's query: blank as '+', letters, digits and "-._~" kept, every
/// other byte as %XX (upper-case hex).
std::string EscapeUrl(std::string_view text);

class AppServices {
public:
    /// Screen-sleep values besides a time-out in seconds.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleep = -2;

    /// `quit` ends the run (the app passes World::RequestQuit); `opener` may be null, and then
    /// addresses are only logged.
    AppServices(AppFolders folders, std::unique_ptr<UrlOpener> opener, std::function<void()> quit);

    const std::string& persistent_data_path() const { return folders_.persistent_data; }
    const std::string& raw_data_path() const { return folders_.raw_data; }
    const std::string& log_path() const { return folders_.logs; }
    /// Empty when there is no cache folder.
    const std::string& cache_path() const { return folders_.cache; }
    /// The game's version, as "0.1.0".
    static std::string_view version();
    /// The reverse-domain app identifier.
    static std::string_view identifier() { return "com.wheelie.game"; }

    /// Asks the app to end after this frame.
    void Quit();
    /// Seconds of no input before the screen may sleep, or kNeverSleep / kSystemSleep; the
    /// window backend reads it every frame.
    int screen_sleep_timeout() const { return screen_sleep_timeout_; }
    void set_screen_sleep_timeout(int value) { screen_sleep_timeout_ = value; }

    /// Opens an http, https or mailto address; anything else is refused with an error line.
    bool OpenUrl(std::string_view address);

private:
    AppFolders folders_;
    std::unique_ptr<UrlOpener> opener_;
    std::function<void()> quit_;
    int screen_sleep_timeout_ = kSystemSleep;
};

}  // namespace engine
