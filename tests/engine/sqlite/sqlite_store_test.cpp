/*
 * Checks a key-value store kept in one SQLite file: values read back exactly, and they outlive
 * kills, damage, old and new layouts, full disks, missing permissions and locks held by others. A
 * typical test prepares the file with raw SQL or an earlier store, opens the store while a log
 * capture is already listening, uses it, closes it and then looks at the file itself. Closing
 * comes before reopening, because a second store on a folder in use does not save. Work that needs
 * a killed, unprivileged or limited process runs in a forked child, which reports by pipe or exit
 * code since its test failures would not reach the parent.
 */
#include "engine/sqlite/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "tests/engine/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::OpenSqliteStore;

// Has to match the name the store gives its file. The tests also build the names of its companions
// from it: the lock, the WAL and its index, damaged files and upgrade copies.
constexpr const char* kFile = "store.sqlite3";

// Runs SQL on a store file behind the store's back; rows come back as text, one string per row
// with columns joined by '|'.
std::vector<std::string> Raw(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    // Opening creates the file when it does not exist, which is how tests build a store file by
    // hand.
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = sql.c_str();
    while (*tail) {
        // Compiles one statement and moves tail to the text after it, so the loop runs a whole
        // script, one statement at a time.
        if (sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
            break;
        }
        // Text with nothing to run, such as trailing spaces, compiles without an error to a null
        // statement.
        if (!stmt)
            break;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (c)
                    row += '|';
                // SQLite returns a null pointer for an SQL NULL, and appending that to a string
                // would be undefined.
                auto* text = sqlite3_column_text(stmt, c);
                row += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
            rows.push_back(row);
        }
        // Must come before the close: sqlite3_close refuses while a statement is still open, and
        // the file would stay in use.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

// A connection of another program, held open across steps of a test.
class Other {
public:
    explicit Other(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK); }
    ~Other() { sqlite3_close(db_); }
    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            ADD_FAILURE() << (error ? error : "?") << " in " << sql;
        // SQLite allocated the message, so it is freed here; freeing null after a success does
        // nothing.
        sqlite3_free(error);
    }

private:
    sqlite3* db_ = nullptr;
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Searching backwards from position 0 can match only at the start of the name. The order of the
// result is not defined, so callers use its size, or the first entry once they know there is just
// one.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(e.path());
    return out;
}

// Names of the copies and damaged files the store keeps beside itself.
std::vector<fs::path> AsideFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    // The dot leaves out the -wal and -shm files, which SQLite names with a dash. The lock file is
    // skipped because it belongs to normal use.
    for (const auto& f : FilesStartingWith(folder, std::string(kFile) + "."))
        if (f.filename() != std::string(kFile) + ".lock")
            out.push_back(f);
    return out;
}

// Runs `body` in a child process that file permissions bind (root becomes nobody there, and
// `give_away` is handed to nobody first); returns what the body returned.
std::string Unprivileged(const fs::path& give_away, const std::function<std::string()>& body) {
    // Root ignores permission bits, so a read-only file would still be writable and the test would
    // prove nothing. The folder is handed over first because the child, no longer root, could not
    // do it.
    if (geteuid() == 0) {
        for (const auto& e : fs::recursive_directory_iterator(give_away))
            EXPECT_EQ(lchown(e.path().c_str(), 65534, 65534), 0);
        // The recursive walk yields what is inside the folder but not the folder itself.
        EXPECT_EQ(lchown(give_away.c_str(), 65534, 65534), 0);
    }
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The group goes first: once the user is no longer root, changing the group would be
        // refused.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const std::string out = body();
        // _exit skips the destructors and exit handlers copied from the parent, which would
        // otherwise act on the parent's files and test state. The code 4 marks output that was not
        // fully written.
        _exit(write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 4);
    }
    // The parent must close its own write end, or the read below would never see the end of the
    // data and would hang.
    close(fds[1]);
    std::string out;
    char buffer[512];
    // Reads to the end before waiting for the child, so output larger than the pipe's buffer
    // cannot block both sides.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return out;
}

// The first error line, or "" when there was none.
std::string FirstError(const LogCapture& log) {
    for (const auto& line : log.lines())
        if (line.level == engine::LogLevel::kError)
            return line.text;
    return {};
}

class SqliteStoreTest : public testing::Test {
protected:
    fs::path file() const { return folder_ / kFile; }
    test::TempFolder folder_;
};

TEST_F(SqliteStoreTest, EntriesSurviveReopenExactly) {
    // Used below both as a name and as a value. If it were pasted into SQL, its quote would end
    // the string and drop the table.
    const std::string evil = "x'); DROP TABLE kv;--";
    // A NaN never equals itself, so the test compares bits; the odd low bits also show that the
    // value was not swapped for a standard NaN.
    const float nan = std::bit_cast<float>(0x7fc12345u);
    {
        auto store = OpenSqliteStore(folder_.str());
        EXPECT_TRUE(store->saving());
        store->SetInt("ppf_Money", 500);
        store->SetInt("ppf_Money", 1250);  // replaced, not duplicated
        store->SetFloat("ppf_Time_01", 75.3f);
        store->SetFloat("nan", nan);
        // Negative zero compares equal to zero, so only its bits, with just the sign set, show
        // that the sign was kept.
        store->SetFloat("negzero", -0.0f);
        store->SetString("ppf_Bikes_Unlocked", "ULLL");
        store->SetString(evil, evil);
        store->SetInt("kind", 1);
        store->SetString("kind", "text now");
    }
    LogCapture log;
    auto store = OpenSqliteStore(folder_.str());
    EXPECT_EQ(store->GetInt("ppf_Money"), 1250);
    EXPECT_EQ(store->GetFloat("ppf_Time_01"), 75.3f);
    EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat("nan")), 0x7fc12345u);
    EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat("negzero")), 0x80000000u);
    EXPECT_EQ(store->GetString("ppf_Bikes_Unlocked"), "ULLL");
    EXPECT_EQ(store->GetString(evil), evil);
    // The text replaced the number under the same name, so asking for an int finds none and gives
    // 0.
    EXPECT_EQ(store->GetInt("kind"), 0);
    EXPECT_EQ(store->GetString("kind"), "text now");
    EXPECT_EQ(log.errors(), 0);
    store.reset();
    // The odd name is data, not SQL: the table is whole and holds the name as written.
    EXPECT_EQ(Raw(file(), "SELECT count(*) FROM kv"), std::vector<std::string>{"7"});
    EXPECT_EQ(Raw(file(), "SELECT value FROM kv WHERE name = 'x''); DROP TABLE kv;--'"),
              std::vector<std::string>{evil});
}

TEST_F(SqliteStoreTest, KillAtAnyMomentLosesNoCompletedWrite) {
    // A child writes a counter and a text, telling the parent over a pipe after each pair of
    // writes returned; the parent kills it mid-stream, then reopens and checks.
    int expected_floor = 0;
    // The rounds share one folder, so each child goes on from the file the last kill left behind.
    for (int kill_after : {3, 40, 17}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            auto store = OpenSqliteStore(folder_.str());
            // A missing counter reads as 0, so the first round starts at 1 and later ones just
            // after the last number that was saved.
            for (int i = store->GetInt("counter") + 1; i < 100000; ++i) {
                store->SetInt("counter", i);
                store->SetString("text", std::to_string(i));
                // Sent only after both writes have returned, so a number the parent reads stands
                // for a pair the store has promised to keep.
                if (write(fds[1], &i, sizeof i) != sizeof i)
                    break;
            }
            _exit(0);
        }
        close(fds[1]);
        int acknowledged = expected_floor, got = 0, value = 0;
        // Reading goes on after the kill until the pipe is empty, because the child may have
        // reported more pairs before it died. The last number read is the one the store is held
        // to.
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            acknowledged = value;
            if (++got == kill_after)
                kill(pid, SIGKILL);
        }
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // Shows that the child really died from the signal and did not finish or fail by itself
        // first.
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        auto store = OpenSqliteStore(folder_.str());
        EXPECT_EQ(log.errors(), 0) << "reopen after kill " << kill_after;
        const int counter = store->GetInt("counter");
        EXPECT_GE(counter, acknowledged);
        EXPECT_LE(counter, acknowledged + 1);  // the write in flight may or may not have landed
        const int text = std::stoi(store->GetString("text"));
        EXPECT_GE(text, acknowledged);
        // The counter is written before the text, so a kill between them leaves the text one
        // behind: with 40 reported, the file may hold 41 and 40, or 41 and 41, but not a text
        // ahead of its counter.
        EXPECT_TRUE(text == counter || text == counter - 1) << text << " vs " << counter;
        // The next round must not fall below this value, even if its child reported nothing.
        expected_floor = counter;
        store.reset();
        EXPECT_EQ(Raw(file(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    }
}

// Builds a store of 200 values of 100 characters, over 20000 bytes and so several pages of 4096,
// and returns its bytes. The store is closed first so that the file is complete, then the file is
// removed so the caller can put a changed one in its place.
std::string ValidStoreBytes(const fs::path& folder) {
    {
        auto store = OpenSqliteStore(folder.string());
        for (int i = 0; i < 200; ++i)
            store->SetString("k" + std::to_string(i), std::string(100, 'v'));
    }
    std::string bytes = ReadBytes(folder / kFile);
    fs::remove(folder / kFile);
    return bytes;
}

TEST_F(SqliteStoreTest, InvalidFileIsMovedAsideAndAFreshStoreServes) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> make;
    };
    const std::vector<Case> cases = {
        {"text", [](const fs::path& f) { std::ofstream(f) << "not a database at all\n"; }},
        {"another program's database",
         [](const fs::path& f) { Raw(f, "CREATE TABLE scores (n INTEGER)"); }},
        {"damaged pages",
         [&](const fs::path& f) {
             std::string bytes = ValidStoreBytes(folder_.path());
             // Starts 100 bytes into the second page, so the file header and the first page stay
             // whole and the file still looks like a database. The damage shows only when later
             // pages are read.
             for (size_t i = 4096 + 100; i < bytes.size(); i += 7) bytes[i] = '\x5a';
             std::ofstream(f, std::ios::binary) << bytes;
         }},
        {"table missing", [](const fs::path& f) { Raw(f, "PRAGMA user_version = 2"); }},
        {"negative version",
         [](const fs::path& f) {
             Raw(f,
                 "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, value);"
                 "PRAGMA user_version = -7");
         }},
        {"a column missing",
         [](const fs::path& f) {
             Raw(f,
                 "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL);"
                 "PRAGMA user_version = 2");
         }},
        {"another program's table beside ours",
         [](const fs::path& f) {
             Raw(f,
                 "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                 "value NOT NULL); CREATE TABLE players (id INTEGER); PRAGMA user_version = 2");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, as the count of files moved aside must be exactly one.
        test::TempFolder folder;
        c.make(folder / kFile);
        // Taken after make has closed the file and before the store sees it, for the byte
        // comparison below.
        const std::string original = ReadBytes(folder / kFile);
        LogCapture log;
        auto store = OpenSqliteStore(folder.str());
        EXPECT_EQ(log.errors(), 1);
        EXPECT_TRUE(log.Contains("not a valid store"));
        auto aside = FilesStartingWith(folder.path(), std::string(kFile) + ".broken-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), original);  // untouched, for a human to look at
        // SQLite would treat a WAL with the moved file's name as part of it, so someone opening
        // the file could see other contents than were found.
        EXPECT_TRUE(
            FilesStartingWith(folder.path(), aside[0].filename().string() + "-wal").empty());

        EXPECT_TRUE(store->saving());
        store->SetInt("ppf_Money", 500);
        store.reset();
        // The fresh store must be a real one: the value comes back from the file after a close,
        // not from memory.
        EXPECT_EQ(OpenSqliteStore(folder.str())->GetInt("ppf_Money"), 500);
    }
}

TEST_F(SqliteStoreTest, NewerStoreIsReadButNeverWritten) {
    {
        auto store = OpenSqliteStore(folder_.str());
        store->SetInt("ppf_Money", 900);
        store->SetString("ppf_Bikes_Unlocked", "UULL");
    }
    // One above the version this build knows, whatever that is, so the test needs no change when
    // the layout moves on.
    Raw(file(), "PRAGMA user_version = " + std::to_string(engine::kStoreSchemaVersion + 1));
    const std::string before = ReadBytes(file());
    {
        LogCapture log;
        auto store = OpenSqliteStore(folder_.str());
        EXPECT_TRUE(log.Contains("newer version"));
        EXPECT_FALSE(store->saving());
        EXPECT_EQ(store->GetInt("ppf_Money"), 900);
        store->SetInt("ppf_Money", 1);
        store->SetInt("new", 2);
        EXPECT_EQ(store->GetInt("ppf_Money"), 1);  // the game plays on in memory
        // The one line is from the opening; the two writes that are not saved add nothing.
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(ReadBytes(file()), before);
    // A copy is made only before changing an old file, and this one is not changed.
    EXPECT_TRUE(AsideFiles(folder_.path()).empty());
}

TEST_F(SqliteStoreTest, OlderStoreIsCopiedAsideThenMigrated) {
    // Layout 1: untyped values, floats as REAL.
    Raw(file(),
        "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, value);"
        "INSERT INTO kv VALUES ('ppf_Money', 1500), ('ppf_Time_03', 61.25), ('vol', 0.1),"
        " ('ppf_Bikes_Unlocked', 'ULUL');"
        "PRAGMA user_version = 1;");
    const std::string before = ReadBytes(file());
    LogCapture log;
    auto store = OpenSqliteStore(folder_.str());
    EXPECT_EQ(log.errors(), 0);
    EXPECT_TRUE(store->saving());
    auto copies = FilesStartingWith(folder_.path(), std::string(kFile) + ".v1-");
    ASSERT_EQ(copies.size(), 1u);
    // The copy holds all four rows and still says version 1 below, so it was taken before the
    // migration touched anything.
    EXPECT_EQ(Raw(copies[0], "SELECT name, value FROM kv ORDER BY name").size(), 4u);
    EXPECT_EQ(Raw(copies[0], "PRAGMA user_version"), std::vector<std::string>{"1"});

    EXPECT_EQ(store->GetInt("ppf_Money"), 1500);
    EXPECT_EQ(store->GetFloat("ppf_Time_03"), 61.25f);
    // Layout 1 holds 0.1 as a 64-bit number, which is not the same as the float 0.1f. It must
    // round to exactly that float here, and again after it has been rewritten in the new layout.
    EXPECT_EQ(store->GetFloat("vol"), 0.1f);
    EXPECT_EQ(store->GetString("ppf_Bikes_Unlocked"), "ULUL");
    store->SetInt("ppf_Money", 1600);
    store.reset();
    EXPECT_EQ(Raw(file(), "PRAGMA user_version"),
              std::vector<std::string>{std::to_string(engine::kStoreSchemaVersion)});
    auto reopened = OpenSqliteStore(folder_.str());
    EXPECT_EQ(reopened->GetInt("ppf_Money"), 1600);
    EXPECT_EQ(reopened->GetFloat("vol"), 0.1f);
    // Still one: a file that was already migrated is not copied again when it is opened.
    EXPECT_EQ(FilesStartingWith(folder_.path(), std::string(kFile) + ".v1-").size(), 1u);
}

TEST_F(SqliteStoreTest, FailedWritesKeepTheFileLogOnceAndPlayOn) {
    engine::SqliteStoreSettings tiny;
    // At 4096 bytes a page this is 32 KiB, so the 64 KiB text can never fit while short values do.
    tiny.max_pages = 8;  // a nearly full disk
    const std::string big(64 * 1024, 'x');
    {
        LogCapture log;
        auto store = OpenSqliteStore(folder_.str(), tiny);
        store->SetString("rim", "#FF0000");
        store->SetInt("ppf_Money", 10);
        EXPECT_EQ(log.errors(), 0);
        for (int i = 0; i < 5; ++i) store->SetString("rim", big + std::to_string(i));
        store->SetString("other", big);
        // Six writes fail but one error is logged, so a full disk does not flood the log.
        EXPECT_EQ(log.errors(), 1);
        // Reads come from memory, which holds the last of the five texts even though none reached
        // the file.
        EXPECT_EQ(store->GetString("rim"), big + "4");
        EXPECT_EQ(store->GetString("other"), big);
        store->SetInt("ppf_Money", 20);  // small writes still fit
        EXPECT_EQ(log.errors(), 1);
        // This write was saved, but the two long texts still wait, so the store must not yet say
        // that all is well.
        EXPECT_FALSE(log.Contains("works again"));
        store->SetString("rim", "#00FF00");
        store->SetString("other", "");
        // Short texts replace both waiting ones, and with nothing left unsaved the store reports
        // its recovery.
        EXPECT_TRUE(log.Contains("works again"));
    }
    auto store = OpenSqliteStore(folder_.str());
    EXPECT_EQ(store->GetString("rim"), "#00FF00");
    EXPECT_EQ(store->GetInt("ppf_Money"), 20);
}

TEST_F(SqliteStoreTest, FailedWriteLeavesPreviousValueInFile) {
    engine::SqliteStoreSettings tiny;
    tiny.max_pages = 8;
    {
        auto store = OpenSqliteStore(folder_.str(), tiny);
        store->SetString("rim", "#FF0000");
        store->SetString("rim", std::string(64 * 1024, 'x'));
    }
    // The replacement failed both when written and when the store closed, and each time the old
    // row had to stay: losing it would be worse than keeping an old value.
    EXPECT_EQ(OpenSqliteStore(folder_.str())->GetString("rim"), "#FF0000");
}

TEST_F(SqliteStoreTest, UnwritableDataFolderRunsWithoutSavingAndSaysSoOnce) {
    // A plain file where a folder is needed makes creating the data folder fail even for root,
    // which permission bits would not.
    std::ofstream(folder_ / "plain-file") << "x";
    LogCapture log;
    auto store = OpenSqliteStore((folder_ / "plain-file" / "wheelie").string());
    EXPECT_FALSE(store->saving());
    for (int i = 0; i < 10; ++i) store->SetInt("ppf_Money", i);
    EXPECT_EQ(store->GetInt("ppf_Money"), 9);
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.Contains("will not be saved"));
}

TEST_F(SqliteStoreTest, ReadOnlyFileOrFolderIsReadAndLeftAlone) {
    // A store in WAL mode whose last saves are still in the WAL, without the WAL's index.
    auto wal_only = [](const test::TempFolder& folder) {
        test::TempFolder scratch;
        // This connection stays open during the copying below. Closing the last connection would
        // move the WAL's contents into the main file and delete the WAL.
        Other other(scratch / kFile);
        other.Exec(
            "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
            "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
            "value NOT NULL); PRAGMA user_version = 2;"
            "INSERT INTO kv VALUES ('ppf_Money', 0, 700)");
        fs::copy_file(scratch / kFile, folder / kFile);
        // Copies the main file and the WAL but not the -shm index. In a read-only folder SQLite
        // cannot create that index, and the saved 700 is still only in the WAL.
        fs::copy_file(scratch / (std::string(kFile) + "-wal"),
                      folder / (std::string(kFile) + "-wal"));
    };
    auto closed = [](const test::TempFolder& folder) {
        // The temporary store closes at the end of this statement, so the value is in the file
        // before the permissions change.
        OpenSqliteStore(folder.str())->SetInt("ppf_Money", 700);
    };
    struct Case {
        const char* what;
        std::function<void(const test::TempFolder&)> make;
        mode_t file_mode, folder_mode;
        const char* reason;
    };
    // When both the file and the folder are read-only, the message names the file.
    const Case cases[] = {
        {"file", closed, 0444, 0755, "the file is read-only"},
        {"folder", closed, 0644, 0555, "is read-only"},
        {"both", closed, 0444, 0555, "the file is read-only"},
        {"folder with a WAL but no index", wal_only, 0644, 0555, "is read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        c.make(folder);
        ASSERT_FALSE(fs::exists(folder / (std::string(kFile) + "-shm")));
        chmod((folder / kFile).c_str(), c.file_mode);
        chmod(folder.path().c_str(), c.folder_mode);
        const std::string before = ReadBytes(folder / kFile);
        // The child returns the value read at first, the value after five writes, the error count
        // and the first error, all in one line for the parent to check.
        const std::string seen = Unprivileged(folder.path(), [&] {
            LogCapture log;
            auto store = OpenSqliteStore(folder.str());
            std::string out = std::to_string(store->GetInt("ppf_Money"));
            for (int i = 0; i < 5; ++i) store->SetInt("ppf_Money", i);
            out += " " + std::to_string(store->GetInt("ppf_Money"));
            out += " " + std::to_string(log.errors()) + " " + FirstError(log);
            return out;
        });
        // 700 came from the file, 4 is the last write kept in memory, and 1 is the single error
        // despite five writes.
        EXPECT_EQ(seen.substr(0, 8), "700 4 1 ") << seen;
        EXPECT_NE(seen.find(c.reason), std::string::npos) << seen;
        // That phrase is SQLite's text for success; in a message it would mean the error was
        // reported without its real cause.
        EXPECT_EQ(seen.find("not an error"), std::string::npos) << seen;
        EXPECT_EQ(ReadBytes(folder / kFile), before);
    }
}

TEST_F(SqliteStoreTest, SecondStoreOnTheFolderReadsButNeverSaves) {
    auto first = OpenSqliteStore(folder_.str());
    first->SetInt("ppf_Money", 100);
    {
        LogCapture log;
        auto second = OpenSqliteStore(folder_.str());
        // The one line explains why saving is off; the two writes below must not add to it.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.Contains("another instance of the game is running"));
        EXPECT_FALSE(second->saving());
        EXPECT_EQ(second->GetInt("ppf_Money"), 100);
        second->SetInt("ppf_Money", 5);
        second->SetInt("second", 1);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // The first store goes on saving after the second has opened and closed.
    first->SetInt("ppf_Money", 200);
    first.reset();
    LogCapture log;
    auto next = OpenSqliteStore(folder_.str());  // the folder is free again
    EXPECT_EQ(log.errors(), 0);
    EXPECT_TRUE(next->saving());
    EXPECT_EQ(next->GetInt("ppf_Money"), 200);
    // This entry lived only in the second store's memory and was gone when that store closed.
    EXPECT_EQ(next->GetInt("second"), 0);
}

// Another program (an older game without the folder lock, a tool) holds the write lock while
// the store opens and changes the file just before letting go: the store must act on what the
// file holds then, not on what it read before waiting.
TEST_F(SqliteStoreTest, ChecksAtOpenSeeWhatAnotherProgramCommittedWhileTheyWaited) {
    const std::string v2 =
        "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL);";
    // Layout 2 stores a float as type 1 with its 32 bits read as a whole number. For n = 1 that is
    // 61.0f, 0x42740000, written as 1114898432.
    std::string best_times;
    for (int n = 1; n <= 35; ++n)
        best_times += std::string(n > 1 ? "," : "") + "('ppf_Time_" + (n < 10 ? "0" : "") +
                      std::to_string(n) + "', 1, " +
                      std::to_string(std::bit_cast<uint32_t>(60.0f + n)) + ")";
    struct Case {
        const char* what;
        std::string before, meanwhile;
    };
    const Case cases[] = {
        {"empty folder", "",
         v2 + "INSERT INTO kv VALUES " + best_times + "; PRAGMA user_version = 2"},
        {"older layout",
         "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, value); INSERT INTO kv VALUES "
         "('ppf_Time_01', 61.0); PRAGMA user_version = 1",
         "DROP TABLE kv;" + v2 + "INSERT INTO kv VALUES " + best_times +
             "; PRAGMA user_version = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        if (!c.before.empty())
            Raw(folder / kFile, c.before);
        LogCapture log;
        std::unique_ptr<engine::KeyValueStore> store;
        {
            Other other(folder / kFile);
            // Takes the write lock at once, where a plain BEGIN would wait for the first write, so
            // the store cannot get in before the change.
            other.Exec("BEGIN IMMEDIATE");
            std::thread opening([&] { store = OpenSqliteStore(folder.str()); });
            // Gives the opening thread time to reach the lock and wait there, so that the commit
            // lands in the middle of its checks.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            other.Exec(c.meanwhile);
            other.Exec("COMMIT");
            // The join comes before store is used, as the other thread assigns it.
            opening.join();
        }
        EXPECT_EQ(log.errors(), 0) << FirstError(log);
        EXPECT_TRUE(store->saving());
        for (int n = 1; n <= 35; ++n)
            EXPECT_EQ(store->GetFloat((n < 10 ? "ppf_Time_0" : "ppf_Time_") + std::to_string(n)),
                      60.0f + n);
        // The new contents were taken neither for a damaged file nor for an old layout that needs
        // a copy.
        EXPECT_TRUE(AsideFiles(folder.path()).empty());
        store->SetInt("ppf_Money", 5);
        store.reset();
        // The 35 times plus the money written just before.
        EXPECT_EQ(Raw(folder / kFile, "SELECT count(*) FROM kv"), std::vector<std::string>{"36"});
    }
}

TEST_F(SqliteStoreTest, WritesThatMeetALockAreRetriedLaterAndAtExit) {
    // Reads over a connection of its own, so it sees only what the store has committed and not
    // what it holds in memory.
    auto saved = [&](const char* name) {
        return Raw(file(), std::string("SELECT value FROM kv WHERE name = '") + name + "'");
    };
    {
        LogCapture log;
        auto store = OpenSqliteStore(folder_.str());
        {
            Other other(file());
            other.Exec("BEGIN IMMEDIATE");
            store->SetInt("a", 1);
            EXPECT_EQ(log.errors(), 1);
            other.Exec("COMMIT");
        }
        // Inside the back-off writes only queue, so frames do not wait on the lock.
        store->SetInt("b", 2);
        // The lock is already gone, yet the first value is still waiting: the back-off runs on
        // time and is not cut short by the next write.
        EXPECT_TRUE(saved("a").empty());
        EXPECT_TRUE(saved("b").empty());
        // Outlasts the back-off, so the next write also carries the two that were queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        store->SetInt("c", 3);
        EXPECT_EQ(saved("a"), std::vector<std::string>{"1"});
        EXPECT_EQ(saved("b"), std::vector<std::string>{"2"});
        EXPECT_TRUE(log.Contains("works again"));

        Other other(file());
        other.Exec("BEGIN IMMEDIATE");
        store->SetInt("d", 4);
        other.Exec("COMMIT");
        // Closing tries the waiting write again without regard to the back-off, which has not run
        // out here.
        store.reset();  // the lock is gone by exit
        EXPECT_EQ(log.errors(), 2);
    }
    EXPECT_EQ(saved("d"), std::vector<std::string>{"4"});

    LogCapture log;
    Other other(file());
    {
        auto store = OpenSqliteStore(folder_.str());
        other.Exec("BEGIN IMMEDIATE");
        store->SetInt("e", 5);
    }
    other.Exec("COMMIT");
    // One error for the write that met the lock and one at closing. The lock was held until after
    // the store was gone, so the value is really lost and the player must be told.
    EXPECT_EQ(log.errors(), 2);
    EXPECT_EQ(log.CountContaining("could not be saved"), 1);
    EXPECT_TRUE(saved("e").empty());
}

TEST_F(SqliteStoreTest, LockAtOpenDelaysSavingButDoesNotStopIt) {
    Raw(file(),
        "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, value);"
        "INSERT INTO kv VALUES ('ppf_Money', 1500), ('ppf_Time_01', 61.25);"
        "PRAGMA user_version = 1;");
    LogCapture log;
    {
        Other other(file());
        other.Exec("BEGIN IMMEDIATE");
        // The old layout cannot be upgraded under the lock, but it can be read, so the store opens
        // with its values and leaves the upgrade for later.
        auto store = OpenSqliteStore(folder_.str());
        EXPECT_EQ(log.errors(), 0);
        EXPECT_TRUE(log.Contains("locked by another program"));
        EXPECT_TRUE(store->saving());
        EXPECT_EQ(store->GetInt("ppf_Money"), 1500);
        store->SetInt("ppf_Money", 1600);
        // Released before the scope ends. The store was declared last and so closes first, finding
        // the file free for the value that waits.
        other.Exec("COMMIT");
    }
    EXPECT_EQ(log.errors(), 0);
    auto store = OpenSqliteStore(folder_.str());
    EXPECT_EQ(store->GetInt("ppf_Money"), 1600);
    EXPECT_EQ(store->GetFloat("ppf_Time_01"), 61.25f);
    // The delayed upgrade made its copy once, not once for each opening.
    EXPECT_EQ(FilesStartingWith(folder_.path(), std::string(kFile) + ".v1-").size(), 1u);
}

TEST_F(SqliteStoreTest, DamagedPageKeepsTheEntriesThatStillReadBack) {
    std::string bytes = ValidStoreBytes(folder_.path());
    // Wipe one leaf page of the table (type byte 13) in the middle of the file.
    std::vector<size_t> leaves;
    // Starts at the second page, because the first begins with the file header and has no type
    // byte at its start.
    for (size_t page = 4096; page + 4096 <= bytes.size(); page += 4096)
        if (bytes[page] == 13)
            leaves.push_back(page);
    ASSERT_GE(leaves.size(), 3u);
    // The middle leaf, so good entries lie on both sides of the damage and reading must go on past
    // it.
    std::fill_n(bytes.begin() + leaves[leaves.size() / 2], 4096, '\x5a');
    std::ofstream(file(), std::ios::binary) << bytes;

    LogCapture log;
    auto store = OpenSqliteStore(folder_.str());
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.Contains("not a valid store"));
    EXPECT_TRUE(store->saving());
    int kept = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string value = store->GetString("k" + std::to_string(i));
        // An entry is either whole or missing; a partly damaged text must never be passed on as a
        // value.
        EXPECT_TRUE(value.empty() || value == std::string(100, 'v')) << i;
        kept += !value.empty();
    }
    // A page of 4096 bytes has room for at most 40 values of 100 characters, so losing one leaf
    // should leave about 160 or more. Fewer than 200 shows that the damage did hit entries.
    EXPECT_GT(kept, 120);
    EXPECT_LT(kept, 200);
    EXPECT_TRUE(log.Contains("with the " + std::to_string(kept) + " values that still read back"));
    store.reset();
    EXPECT_EQ(Raw(file(), "SELECT count(*) FROM kv"),
              std::vector<std::string>{std::to_string(kept)});
    EXPECT_EQ(FilesStartingWith(folder_.path(), std::string(kFile) + ".broken-").size(), 1u);
}

TEST_F(SqliteStoreTest, WholeNumbersBeyond32BitsAreClampedAndSaySo) {
    struct Case {
        const char* what;
        std::string sql;
    };
    const Case cases[] = {
        {"current layout",
         "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL);"
         "INSERT INTO kv VALUES ('big', 0, 1099511627776), ('low', 0, -1099511627776),"
         " ('ok', 0, 7); PRAGMA user_version = 2"},
        {"older layout",
         "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, value);"
         "INSERT INTO kv VALUES ('big', 1099511627776), ('low', -1099511627776), ('ok', 7);"
         "PRAGMA user_version = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        Raw(folder / kFile, c.sql);
        LogCapture log;
        auto store = OpenSqliteStore(folder.str());
        // The stored number is 2 to the power 40. Plain narrowing would keep its low 32 bits,
        // which are 0, while clamping keeps the nearest int.
        EXPECT_EQ(store->GetInt("big"), INT32_MAX);
        EXPECT_EQ(store->GetInt("low"), INT32_MIN);
        EXPECT_EQ(store->GetInt("ok"), 7);
        // One error covers both values that were out of range.
        EXPECT_EQ(log.errors(), 1);
        EXPECT_EQ(log.CountContaining("do not fit 32 bits"), 1);
    }
}

TEST_F(SqliteStoreTest, UpgradeCopyOnAFullDiskLeavesNoPart) {
    std::string rows;
    // 100 texts of 200 characters make 20000 bytes, more than the 16384 a file may grow to below,
    // so the copy cannot be finished.
    for (int i = 0; i < 100; ++i)
        rows += std::string(i ? "," : "") + "('k" + std::to_string(i) + "', '" +
                std::string(200, 'v') + "')";
    Raw(file(), "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, value); INSERT INTO kv VALUES " +
                    rows + "; PRAGMA user_version = 1");
    const std::string before = ReadBytes(file());
    // The second run shows that a failed upgrade can be met again at the next start, with the same
    // result and nothing piling up.
    for (int run = 0; run < 2; ++run) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Room for 16 KiB of new file data, as on a nearly full disk.
            signal(SIGXFSZ, SIG_IGN);
            // With the signal ignored, writing past this size fails with an error instead of
            // ending the process. The limit is set in the child, so the parent's files are not
            // affected.
            rlimit limit{16384, 16384};
            setrlimit(RLIMIT_FSIZE, &limit);
            LogCapture log;
            auto store = OpenSqliteStore(folder_.str());
            // With no copy the file must not be upgraded, so the store turns saving off but still
            // serves the old values.
            const bool ok = !store->saving() && store->GetString("k99") == std::string(200, 'v') &&
                            log.Contains("cannot copy it aside first");
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(AsideFiles(folder_.path()).empty());
        // Neither the upgrade nor the failed copy changed a byte of the player's file.
        EXPECT_EQ(ReadBytes(file()), before);
    }
}

}  // namespace
