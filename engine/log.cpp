/*
 * Sends log lines to stderr, to an optional run file and to registered sinks, all held in one
 * shared state. Info and Error both go through Write, so the three outputs get the same text.
 * OpenFile closes the current file and prunes old ones before it creates the next. LogCapture is a
 * sink tied to an object's lifetime, registered on construction and removed on destruction.
 */
#include "engine/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::FILE* file = nullptr;
    bool quiet = false;
    // Counts up and is not reused, so a stale token cannot remove a later sink.
    int next_token = 1;
    std::map<int, Log::Sink> sinks;
};

// Built on first use, so logging also works from another file's static initialisers.
LogState& state() {
    static LogState s;
    return s;
}

void Write(LogLevel level, std::string_view line) {
    auto& s = state();
    // One entry, one line: stray newlines would split a line in the file.
    std::string text(line);
    std::replace(text.begin(), text.end(), '\n', ' ');
    const char* prefix = level == LogLevel::kError ? "ERROR: " : "";
    // Quiet mutes stderr alone; the file and the sinks still get the line.
    if (!s.quiet) std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s%s\n", prefix, text.c_str());
        // Flushed per line, so the file is complete up to a crash.
        std::fflush(s.file);
    }
    // Sinks run in token order and get the level instead of the "ERROR: " prefix.
    for (auto& [token, sink] : s.sinks) sink(level, text);
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::kInfo, line); }
void Log::Error(std::string_view line) { Write(LogLevel::kError, line); }

bool Log::OpenFile(const std::string& folder, int keep) {
    namespace fs = std::filesystem;
    CloseFile();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return false;
    // Drop the oldest run logs so the folder holds at most `keep` including this one.
    std::vector<fs::path> logs;
    for (auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".log" && entry.path().filename().string().rfind("wheelie-", 0) == 0)
            logs.push_back(entry.path());
    // Oldest first; several runs can start within one second, so order by write time.
    std::sort(logs.begin(), logs.end(), [](const fs::path& a, const fs::path& b) {
        // A failed query yields the minimum time, so such a file sorts as oldest.
        std::error_code e1, e2;
        auto ta = fs::last_write_time(a, e1), tb = fs::last_write_time(b, e2);
        return ta != tb ? ta < tb : a < b;
    });
    // Leaves room for the new file: with keep 3 and five logs, three go and two stay. The empty
    // check ends the loop when keep is 0 or less.
    while (static_cast<int>(logs.size()) >= keep && !logs.empty()) {
        fs::remove(logs.front(), ec);
        logs.erase(logs.begin());
    }
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "wheelie-%Y%m%d-%H%M%S", &tm);
    fs::path path = fs::path(folder) / (std::string(name) + ".log");
    for (int n = 1; fs::exists(path); ++n)
        path = fs::path(folder) / (std::string(name) + "-" + std::to_string(n) + ".log");
    state().file = std::fopen(path.c_str(), "w");
    return state().file != nullptr;
}

void Log::CloseFile() {
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}

void Log::SetQuiet(bool quiet) { state().quiet = quiet; }

int Log::AddSink(Sink sink) {
    int token = state().next_token++;
    state().sinks[token] = std::move(sink);
    return token;
}

void Log::RemoveSink(int token) { state().sinks.erase(token); }

LogCapture::LogCapture() {
    token_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        // Copied, because the view points into a string local to Write.
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(token_); }

bool LogCapture::Contains(std::string_view fragment) const { return CountContaining(fragment) > 0; }

// Matches the text without its prefix; an empty fragment matches every line.
int LogCapture::CountContaining(std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

int LogCapture::errors() const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [](const Line& l) { return l.level == LogLevel::kError; }));
}

}  // namespace engine
