// Games started twice on one data folder, as a double click or a launcher and a terminal do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/sqlite/sqlite_store.h"
#include "tests/engine/temp_folder.h"

// Starts the real game binary as child processes on one temporary data folder, reads their logs,
// then opens the store in the test process to see what they left. StartGame returns without
// waiting, which lets the games overlap; ExitCode is the wait. The tests reopen the store after
// their games have exited, so the values, the integrity check and the set-aside files are read
// from a folder the games have finished with. `environ` is the test's own environment, which
// StartGame passes on.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Pads to two digits: 7 gives "ppf_Time_07" and 12 gives "ppf_Time_12".
std::string TimeKey(int n) {
    return (n < 10 ? "ppf_Time_0" : "ppf_Time_") + std::to_string(n);
}

// A headless ride of the game on `data`, its log lines to `log`.
pid_t StartGame(const test::TempFolder& data, const fs::path& log, const std::string& length) {
    const std::string binary = WHEELIE_BINARY, folder = (data / "data").string();
    std::vector<std::string> args = {binary, "--headless", "--scene", "2", "--bike", "0"};
    // No shell is involved, so the words are split here: "--seconds 2" has to reach the game as
    // two arguments.
    std::istringstream words(length);
    for (std::string w; words >> w;) args.push_back(w);
    args.insert(args.end(), {"--data-dir", folder});
    // These pointers lead into the strings of `args`, so `args` must be complete before this loop:
    // a later push_back could reallocate it and leave them dangling. The list ends with a null
    // pointer, as exec expects.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The inherited XDG_STATE_HOME is filtered out below, so the child sees one value for it, the
    // folder inside `data`. `state` must live until the spawn because `env` points into it.
    std::string state = "XDG_STATE_HOME=" + (data / "state").string();
    std::vector<char*> env = {state.data()};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("XDG_STATE_HOME=", 0) != 0)
            env.push_back(*e);
    env.push_back(nullptr);

    // These opens happen in the child, so the test's own output streams stay as they are. Stderr
    // goes to a log truncated at the start, which the test can read while the game is still
    // running.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(posix_spawn(&pid, binary.c_str(), &files, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Blocks until the child ends and reaps it. A game killed by a signal gives -1, so a crash cannot
// pass for exit code 0.
int ExitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that does not exist yet reads as empty text, which lets a test poll a log before the game
// has created it.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts lines, not occurrences: a line holding the fragment twice adds one.
int CountLines(const std::string& text, const std::string& fragment) {
    int n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        n += line.find(fragment) != std::string::npos;
    return n;
}

// Finds files named "store.sqlite3." plus a suffix, leaving out the lock file. The store itself
// has no trailing dot, so it does not match. The folder must exist, or the iterator throws.
std::vector<std::string> AsideFiles(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("store.sqlite3.", 0) == 0 && name != "store.sqlite3.lock")
            out.push_back(name);
    }
    return out;
}

// Returns the first row of the check, "ok" for a sound database, or an empty string if the file
// cannot be opened or queried. Read-only mode keeps the check from creating a missing file.
std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The text is copied into `result` before this call frees it, and the statement must be
        // gone before sqlite3_close, which refuses to close while one is open.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

TEST(StoreInstances, SecondGameOnTheFolderSaysSoAndSavesNothing) {
    test::TempFolder run;
    {
        // The inner block closes the test's own store before a game starts; otherwise the test
        // would itself be using the folder.
        auto store = engine::OpenSqliteStore((run / "data").string());
        store->SetInt("ppf_Money", 1234);
        store->SetFloat("ppf_SoundVolume", 1.5f);
    }
    const fs::path first_log = run / "first.txt", second_log = run / "second.txt";
    const pid_t first = StartGame(run, first_log, "--seconds 1800");
    // The first game holds the folder once its scene is loaded.
    for (int i = 0; i < 6000 && ReadText(first_log).find("loaded") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The poll above gives up after 6000 waits of 10 ms, about a minute, and this stops the test
    // with the log shown.
    ASSERT_NE(ReadText(first_log).find("loaded"), std::string::npos) << ReadText(first_log);

    const pid_t second = StartGame(run, second_log, "--frames 5");
    EXPECT_EQ(ExitCode(second), 0);
    EXPECT_EQ(ExitCode(first), 0);

    const std::string second_text = ReadText(second_log);
    // One "Store:" line in total, and the next check finds the instance message once, so the
    // second game reports nothing else about the store.
    EXPECT_EQ(CountLines(second_text, "Store:"), 1) << second_text;
    EXPECT_EQ(
        CountLines(second_text, "another instance of the game is running with the data folder"), 1)
        << second_text;
    EXPECT_EQ(CountLines(ReadText(first_log), "Store:"), 0) << ReadText(first_log);

    // Capturing starts before the store is opened, so errors logged during opening are counted.
    engine::LogCapture log;
    auto store = engine::OpenSqliteStore((run / "data").string());
    EXPECT_EQ(log.errors(), 0);
    EXPECT_EQ(store->GetInt("ppf_Money"), 1234);
    EXPECT_EQ(IntegrityCheck(run / "data" / "store.sqlite3"), "ok");
    EXPECT_TRUE(AsideFiles(run / "data").empty());
}

TEST(StoreInstances, GamesStartedTogetherLeaveOneWholeStore) {
    std::string older =
        "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, value); PRAGMA user_version = 1;"
        "INSERT INTO kv VALUES ('ppf_Money', 2500)";
    // Extends the VALUES list of the one INSERT: n = 1 adds ('ppf_Time_01', 61.5) and n = 35 adds
    // ('ppf_Time_35', 95.5).
    for (int n = 1; n <= 35; ++n)
        older += ", ('" + TimeKey(n) + "', " + std::to_string(60 + n) + ".5)";
    // `copies` is the number of set-aside files expected; a nonzero count also tells the checks
    // that there are seeded values to look for.
    struct Case {
        const char* what;
        std::string sql;
        size_t copies;
    };
    const Case cases[] = {{"empty folder", "", 0}, {"older layout", older, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder run;
        // SQLite creates a missing database file but not its folder.
        fs::create_directories(run / "data");
        if (!c.sql.empty()) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((run / "data" / "store.sqlite3").c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // The three games are started before the first wait, so they compete for the folder.
        std::vector<pid_t> games;
        for (int i = 0; i < 3; ++i)
            games.push_back(
                StartGame(run, run / ("game" + std::to_string(i) + ".txt"), "--seconds 2"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ExitCode(games[i]), 0);
            const std::string text = ReadText(run / ("game" + std::to_string(i) + ".txt"));
            // Each either saved or said it would not; nothing failed or moved the store.
            EXPECT_EQ(CountLines(text, "ERROR: Store:"),
                      CountLines(text, "another instance of the game is running"))
                << text;
        }
        engine::LogCapture log;
        auto store = engine::OpenSqliteStore((run / "data").string());
        EXPECT_EQ(log.errors(), 0);
        if (c.copies) {
            EXPECT_EQ(store->GetInt("ppf_Money"), 2500);
            // The values end in .5, which a float holds exactly, so plain equality works: n = 1
            // must read 61.5.
            for (int n = 1; n <= 35; ++n) EXPECT_EQ(store->GetFloat(TimeKey(n)), 60.5f + n) << n;
        }
        EXPECT_NE(store->GetFloat("ppf_SoundVolume"), 0.0f);  // the settings the game writes
        EXPECT_EQ(IntegrityCheck(run / "data" / "store.sqlite3"), "ok");
        // For the older layout this is one file, however many of the three games tried to open the
        // store.
        EXPECT_EQ(AsideFiles(run / "data").size(), c.copies);
    }
}

}  // namespace
