#include "engine/core/log.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::FILE* file = nullptr;
    std::string path;
    bool quiet = false;
    bool verbose = false;
    int next_token = 1;
    std::map<int, Log::Sink> sinks;
};

LogState& state() {
    static LogState s;
    return s;
}

void Put(std::FILE* out, std::string_view prefix, std::string_view text) {
    // fwrite, not %s: a NUL inside a line must not cut it short.
    std::fwrite(prefix.data(), 1, prefix.size(), out);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

void Write(LogLevel level, std::string_view line) {
    auto& s = state();
    // One entry, one line: stray newlines would split a line in the file.
    std::string text(line);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::string_view prefix = level == LogLevel::kError ? "ERROR: " : "";
    // Start-up opens devices on worker threads: their lines must not interleave with others.
    static std::recursive_mutex writing;
    std::lock_guard lock(writing);
    if (level != LogLevel::kDebug && !s.quiet)
        Put(stderr, prefix, text);
    if (s.file && (level != LogLevel::kDebug || s.verbose)) {
        Put(s.file, prefix, text);
        std::fflush(s.file);
    }
    for (auto& [token, sink] : s.sinks) sink(level, text);
}

constexpr std::string_view kLogPrefix = "wheelie-";
constexpr std::string_view kRunPrefix = "wheelie-run";
constexpr std::string_view kLogExtension = ".log";

struct RunLog {
    long long run = 0;  // 0 for logs named before runs were numbered: they are the oldest
    std::filesystem::path path;
};

/// The run number in a log's name ("wheelie-run000042-….log" is run 42); 0 when it has none.
long long RunNumber(std::string_view name) {
    if (name.substr(0, kRunPrefix.size()) != kRunPrefix)
        return 0;
    name.remove_prefix(kRunPrefix.size());
    long long run = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), run);
    // A name with an absurd number (copied in, or edited) must not overflow the next one.
    return ec == std::errc() && run > 0 && run < 1'000'000'000'000 ? run : 0;
}

/// The run logs in `folder`, oldest first; false (with `ec`) when it cannot be listed.
bool ListRunLogs(const std::filesystem::path& folder, std::vector<RunLog>& logs,
                 std::error_code& ec) {
    namespace fs = std::filesystem;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() > kLogExtension.size() && name.rfind(kLogPrefix, 0) == 0 &&
            name.compare(name.size() - kLogExtension.size(), kLogExtension.size(), kLogExtension) ==
                0)
            logs.push_back({RunNumber(name), it->path()});
    }
    std::sort(logs.begin(), logs.end(), [](const RunLog& a, const RunLog& b) {
        return a.run != b.run ? a.run < b.run : a.path < b.path;
    });
    return !ec;
}

}  // namespace

void Log::Info(std::string_view line) {
    Write(LogLevel::kInfo, line);
}
void Log::Error(std::string_view line) {
    Write(LogLevel::kError, line);
}
void Log::Debug(std::string_view line) {
    if (DebugWanted())
        Write(LogLevel::kDebug, line);
}

bool Log::DebugWanted() {
    const LogState& s = state();
    return (s.file && s.verbose) || !s.sinks.empty();
}

bool Log::OpenFile(const std::string& folder, int keep) {
    namespace fs = std::filesystem;
    CloseFile();
    // Every call here takes an error code: a log folder the game cannot use never stops it.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return false;
    std::vector<RunLog> logs;
    std::error_code list_error;
    const bool listed = ListRunLogs(folder, logs, list_error);
    long long run = logs.empty() ? 1 : logs.back().run + 1;
    // Drop the oldest run logs so the folder holds at most `keep` including this one.
    while (!logs.empty() && static_cast<int>(logs.size()) >= std::max(keep, 1)) {
        fs::remove(logs.front().path, ec);
        logs.erase(logs.begin());
    }
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // Another instance may take the same number at the same moment: the next one is free.
    for (int attempt = 0; attempt < 100 && !state().file; ++attempt, ++run) {
        char name[96];
        std::snprintf(name, sizeof name, "%.*s%06lld-%s%.*s", static_cast<int>(kRunPrefix.size()),
                      kRunPrefix.data(), run, stamp, static_cast<int>(kLogExtension.size()),
                      kLogExtension.data());
        fs::path path = fs::path(folder) / name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        state().file = fdopen(fd, "w");
        if (!state().file)
            close(fd);
        else
            state().path = path.string();
    }
    if (!state().file)
        return false;
    if (!listed)
        Error("cannot list the log folder " + folder + " (" + list_error.message() +
              "): old logs are kept");
    return true;
}

void Log::CloseFile() {
    if (state().file)
        std::fclose(state().file);
    state().file = nullptr;
    state().path.clear();
}

const std::string& Log::file_path() {
    return state().path;
}

void Log::SetQuiet(bool quiet) {
    state().quiet = quiet;
}

void Log::SetVerbose(bool verbose) {
    state().verbose = verbose;
}

int Log::AddSink(Sink sink) {
    int token = state().next_token++;
    state().sinks[token] = std::move(sink);
    return token;
}

void Log::RemoveSink(int token) {
    state().sinks.erase(token);
}

LogCapture::LogCapture() {
    token_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(token_);
}

bool LogCapture::Contains(std::string_view fragment) const {
    return CountContaining(fragment) > 0;
}

int LogCapture::CountContaining(std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

int LogCapture::errors() const {
    return static_cast<int>(std::count_if(
        lines_.begin(), lines_.end(), [](const Line& l) { return l.level == LogLevel::kError; }));
}

}  // namespace engine
