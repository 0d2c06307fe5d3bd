// Log lines: one line each, texts as they stand, a file per run with the last few kept.
#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing log shows up as a text
// mismatch.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The texts of the run logs left in `dir`.
std::set<std::string> Contents(const fs::path& dir) {
    // A set, because directory order is unspecified and the file names vary between runs. Two logs
    // with the same text would count as one, so the tests write a different text per run.
    std::set<std::string> texts;
    for (auto& e : fs::directory_iterator(dir)) texts.insert(ReadAll(e.path()));
    return texts;
}

}  // namespace

TEST(Log, LinesGoToCapturesAsTheyStand) {
    engine::LogCapture capture;
    engine::Log::Info("<color=yellow>QUITTING APPLICATION!</color>");
    engine::Log::Error("two\nlines");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].text, "<color=yellow>QUITTING APPLICATION!</color>");
    EXPECT_EQ(capture.lines()[1].text, "two lines");  // a log entry never spans lines
    EXPECT_EQ(capture.errors(), 1);
}

TEST(Log, FilePerRunKeepsTheNewestFew) {
    test::TempFolder dir;
    for (int run = 0; run < 7; ++run) {
        // Opening the next file without closing the last one is part of the test. The new file
        // counts towards the limit of 3, so after runs 0 to 6 only 4, 5 and 6 remain.
        ASSERT_TRUE(engine::Log::OpenFile(dir.str(), 3));
        engine::Log::Info("run " + std::to_string(run));
    }
    engine::Log::CloseFile();
    EXPECT_EQ(Contents(dir.path()), (std::set<std::string>{"run 4\n", "run 5\n", "run 6\n"}));
}

TEST(Log, RotationGoesByRunNumberNotByFileTimes) {
    test::TempFolder dir;
    // A clock set back (or logs copied from elsewhere) gives older runs newer times.
    auto future = fs::file_time_type::clock::now() + std::chrono::hours(24 * 365);
    for (int run = 0; run < 6; ++run) {
        ASSERT_TRUE(engine::Log::OpenFile(dir.str(), 3));
        engine::Log::Info("run " + std::to_string(run));
        fs::path path = engine::Log::file_path();
        engine::Log::CloseFile();
        // Run 0 gets the latest time and each later run is an hour older, so sorting by time would
        // throw out the wrong files. The time is set after closing, as a later write would change
        // it again.
        fs::last_write_time(path, future - std::chrono::hours(run));
    }
    EXPECT_EQ(Contents(dir.path()), (std::set<std::string>{"run 3\n", "run 4\n", "run 5\n"}));
}

TEST(Log, LogsWithoutAUsableRunNumberGoFirst) {
    test::TempFolder dir;
    std::ofstream(dir / "wheelie-20991231-235959.log") << "old\n";
    // The number is the largest signed 64-bit value, so no next run number can be counted up from
    // it. Such a file must neither block the new log nor outrank it.
    std::ofstream(dir / "wheelie-run9223372036854775807-20991231-235959.log") << "edited\n";
    ASSERT_TRUE(engine::Log::OpenFile(dir.str(), 1));
    engine::Log::Info("new");
    engine::Log::CloseFile();
    EXPECT_EQ(Contents(dir.path()), (std::set<std::string>{"new\n"}));
}

TEST(Log, DebugLinesReachTheFileOnlyWhenVerboseAndNeverTheTerminal) {
    test::TempFolder dir;
    for (bool verbose : {false, true}) {
        engine::Log::SetVerbose(verbose);
        ASSERT_TRUE(engine::Log::OpenFile(dir.str(), 5));
        fs::path path = engine::Log::file_path();
        engine::LogCapture capture;
        testing::internal::CaptureStderr();
        // Quiet is switched off only around the two log calls, so that the terminal output can be
        // captured. It is then set back according to the environment variable, and verbose is
        // reset too, because both settings are shared with the other tests.
        engine::Log::SetQuiet(false);
        engine::Log::Debug("Entered BikeAccelForward 1.000000");
        engine::Log::Info("plain");
        engine::Log::SetQuiet(!std::getenv("WHEELIE_TEST_LOG"));
        std::string terminal = testing::internal::GetCapturedStderr();
        engine::Log::CloseFile();
        engine::Log::SetVerbose(false);
        EXPECT_EQ(terminal, "plain\n") << verbose;
        EXPECT_EQ(ReadAll(path),
                  verbose ? "Entered BikeAccelForward 1.000000\nplain\n" : "plain\n");
        // Captures receive debug lines whether or not verbose is on; only the file depends on it.
        EXPECT_EQ(capture.CountContaining("Entered"), 1);
    }
}

TEST(Log, UnwritableFolderIsReportedNotFatal) {
    // Folders cannot be created under /proc, not even by root, so this fails for whoever runs the
    // tests.
    EXPECT_FALSE(engine::Log::OpenFile("/proc/wheelie-cannot-exist"));
    engine::Log::Info("still logging");  // stderr only; no crash
}

// Permissions hold only for an ordinary user: as root, the check runs as "nobody" in a child,
// which also keeps an abort from taking the test runner down.
TEST(Log, FolderWithoutSomePermissionsNeverStopsTheGame) {
    struct Case {
        const char* name;
        mode_t mode;
        bool opens;    // a log file can be made
        bool says_so;  // one line says the old logs are kept
    };
    const Case cases[] = {
        {"readable and writable, not searchable", 0600, false, false},
        {"writable and searchable, not readable", 0300, true, true},
        {"read-only", 0500, false, false},
    };
    for (const Case& c : cases) {
        test::TempFolder top;
        fs::path logs = top / "logs";
        fs::create_directory(logs);
        // Written before the chmod below, since some of the modes would keep an ordinary user from
        // creating it.
        std::ofstream(logs / "wheelie-run000007-20260101-000000.log") << "run 7\n";
        // Lets "nobody" pass through the outer folder, so that a failure can come only from the
        // mode of logs.
        chmod(top.str().c_str(), 0755);
        chmod(logs.c_str(), c.mode);
        const uid_t nobody = 65534;
        if (geteuid() == 0) {
            // The modes set only owner bits, so the folder must belong to the user the child turns
            // into.
            ASSERT_EQ(chown(logs.c_str(), nobody, nobody), 0);
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: once the user id is dropped, the process may no longer change
            // its group.
            if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0))
                _exit(10);
            engine::Log::SetQuiet(true);
            engine::LogCapture capture;
            bool opened = engine::Log::OpenFile(logs.string(), 1);
            engine::Log::CloseFile();
            int lines = capture.CountContaining("cannot list the log folder");
            // Exit codes tell the parent what went wrong: 10 for failing to change user, 11 for an
            // unexpected OpenFile result, 12 for a wrong number of notices. _exit leaves without
            // running the exit handlers copied from the test runner.
            _exit(opened != c.opens ? 11 : lines != (c.says_so ? 1 : 0) ? 12 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << c.name << ": killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
    }
}
