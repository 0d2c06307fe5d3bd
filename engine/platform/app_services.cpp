/*
 * Works out where the game's files live and carries its requests to the desktop around it.
 * ResolveAppFolders picks each folder from an override, the environment or a fallback, and
 * AppServices keeps the result. OpenUrl passes an address to the opener only after
 * IsOpenableAddress accepts it; EscapeUrl encodes query text and also makes refused addresses fit
 * for the log.
 */
#include "engine/platform/app_services.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const char* Lookup(const EnvLookup& env, const char* name) {
    // A supplied lookup replaces the process environment entirely; a null from it does not fall
    // through to getenv.
    return env ? env(name) : std::getenv(name);
}

std::string HomeFolder(const EnvLookup& env) {
    const char* home = Lookup(env, "HOME");
    if (home && home[0] == '/')
        return home;
    // No usable HOME (a service account, a stripped environment): ask the user database.
    std::vector<char> buffer(16384);
    // The strings in entry point into buffer, so pw_dir must be copied into the returned string
    // before buffer is destroyed. A user without an entry gives a zero result with found still
    // null, hence both checks.
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// $var/wheelie when var holds an absolute path (relative ones are to be ignored), else
// ~/fallback/wheelie.
std::string XdgFolder(const EnvLookup& env, const char* var, const char* fallback) {
    const char* value = Lookup(env, var);
    if (value && value[0] == '/')
        return (fs::path(value) / "wheelie").lexically_normal().string();
    std::string home = HomeFolder(env);
    // Stays empty instead of joining onto nothing, which would yield a path relative to the
    // working directory.
    if (home.empty())
        return {};
    return (fs::path(home) / fallback / "wheelie").lexically_normal().string();
}

bool IsFolder(const fs::path& path) {
    // The error_code overload does not throw on a failed lookup; a missing or unreadable path
    // simply counts as no folder.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

AppFolders ResolveAppFolders(const std::string& data_dir, const EnvLookup& env,
                             const std::string& exe_folder) {
    AppFolders folders;
    if (data_dir.empty()) {
        folders.persistent_data = XdgFolder(env, "XDG_DATA_HOME", ".local/share");
    } else {
        std::error_code ec;
        fs::path absolute = fs::absolute(data_dir, ec);
        // If the absolute path cannot be formed, the folder is kept as given.
        folders.persistent_data = (ec ? fs::path(data_dir) : absolute).lexically_normal().string();
    }
    folders.logs = XdgFolder(env, "XDG_STATE_HOME", ".local/state");
    folders.cache = XdgFolder(env, "XDG_CACHE_HOME", ".cache");

    fs::path exe = exe_folder;
    if (exe.empty()) {
        std::error_code ec;
        // A failed read yields an empty path rather than an exception, and the check on exe below
        // relies on that.
        exe = fs::read_symlink("/proc/self/exe", ec).parent_path();
    }
    // An installed game finds its data next to its bin/ folder, wherever it was installed;
    // a program in the build tree reads the source tree's data/.
    const fs::path beside = (exe / ".." / "share" / "wheelie").lexically_normal();
    // For /opt/game/bin, beside is /opt/game/share/wheelie. With an empty exe it would be the
    // relative ../share/wheelie, so that case is skipped before touching the disk.
    if (!exe.empty() && IsFolder(beside))
        folders.raw_data = beside.string();
    else if (IsFolder(WHEELIE_SOURCE_DATA_DIR))
        folders.raw_data = WHEELIE_SOURCE_DATA_DIR;
    else
        folders.raw_data = WHEELIE_INSTALL_DATA_DIR;
    return folders;
}

std::string EscapeUrl(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, so the loop never reallocates.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Bytes from 0x80 up would be negative in a signed char and give a bad index into kHex; as
        // unsigned, 0xE9 splits into 14 and 9 and becomes %E9.
        auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                          (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

AppServices::AppServices(AppFolders folders, std::unique_ptr<UrlOpener> opener,
                         std::function<void()> quit)
    : folders_(std::move(folders)), opener_(std::move(opener)), quit_(std::move(quit)) {}

std::string_view AppServices::version() {
    return WHEELIE_VERSION;
}

void AppServices::Quit() {
    // Calling an empty std::function throws, so without a handler this does nothing.
    if (quit_)
        quit_();
}

bool AppServices::OpenUrl(std::string_view address) {
    // Checked before the opener, so a refused address is reported even when no opener exists. The
    // text is cut to 200 bytes first, which limits its escaped form to 600 characters.
    if (!IsOpenableAddress(address)) {
        // Escaped, so whatever the text holds it stays one readable log line.
        Log::Error("Refused to open \"" + EscapeUrl(address.substr(0, 200)) +
                   "\": only plain http, https and mailto addresses are opened");
        return false;
    }
    if (!opener_) {
        Log::Info("No opener for " + std::string(address));
        return false;
    }
    return opener_->Open(std::string(address));
}

}  // namespace engine
