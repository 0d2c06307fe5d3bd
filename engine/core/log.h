#pragma once
// The game's log: ordinary and error lines, one line each, to stderr and to the log file.
// Debug lines (noisy per-input traces) never reach stderr; they go to the file only when
// verbose. Texts go out as they stand, colour tags included.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { kDebug, kInfo, kError };

class Log {
public:
    static void Info(std::string_view line);
    static void Error(std::string_view line);
    /// A trace line: to the log file only, and only when verbose; sinks always see it.
    static void Debug(std::string_view line);
    /// Whether a debug line would reach anyone; lets hot loops skip building one.
    static bool DebugWanted();

    /// Also write to a file in `folder` (created if needed), keeping the newest `keep` run logs.
    /// Run logs are named by a run number that grows by one each run; the lowest go first.
    /// Returns false when the folder cannot be written; logging to stderr goes on.
    static bool OpenFile(const std::string& folder, int keep = 5);
    static void CloseFile();
    /// The file this run writes to; empty when none is open.
    static const std::string& file_path();
    /// Silence stderr (tests keep their output readable); the file and captures still get lines.
    static void SetQuiet(bool quiet);
    /// Write debug lines to the log file (off by default).
    static void SetVerbose(bool verbose);

    using Sink = std::function<void(LogLevel, std::string_view)>;
    /// Extra receiver of every line, debug lines included; returns a token for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int token);
};

/// Collects log lines while alive; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    /// Whether any line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    int CountContaining(std::string_view fragment) const;
    int errors() const;

private:
    std::vector<Line> lines_;
    int token_;
};

}  // namespace engine
