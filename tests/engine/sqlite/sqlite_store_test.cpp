#include "engine/sqlite/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log.h"
#include "tests/engine/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::OpenSqliteStore;

constexpr const char* kFile = "store.sqlite3";

// Runs SQL on a store file behind the store's back; rows come back as text, one string per row
// with columns joined by '|'.
std::vector<std::string> Raw(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = sql.c_str();
    while (*tail) {
        if (sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
            break;
        }
        if (!stmt)
            break;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (c)
                    row += '|';
                auto* text = sqlite3_column_text(stmt, c);
                row += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(e.path());
    return out;
}

class SqliteStoreTest : public testing::Test {
protected:
    fs::path file() const { return folder_ / kFile; }
    test::TempFolder folder_;
};

TEST_F(SqliteStoreTest, EntriesSurviveReopenExactly) {
    const std::string evil = "x'); DROP TABLE kv;--";
    const float nan = std::bit_cast<float>(0x7fc12345u);
    {
        auto store = OpenSqliteStore(folder_.str());
        EXPECT_TRUE(store->saving());
        store->SetInt("ppf_Money", 500);
        store->SetInt("ppf_Money", 1250);  // replaced, not duplicated
        store->SetFloat("ppf_Time_01", 75.3f);
        store->SetFloat("nan", nan);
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
    for (int kill_after : {3, 40, 17}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            auto store = OpenSqliteStore(folder_.str());
            for (int i = store->GetInt("counter") + 1; i < 100000; ++i) {
                store->SetInt("counter", i);
                store->SetString("text", std::to_string(i));
                if (write(fds[1], &i, sizeof i) != sizeof i)
                    break;
            }
            _exit(0);
        }
        close(fds[1]);
        int acknowledged = expected_floor, got = 0, value = 0;
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            acknowledged = value;
            if (++got == kill_after)
                kill(pid, SIGKILL);
        }
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        auto store = OpenSqliteStore(folder_.str());
        EXPECT_EQ(log.errors(), 0) << "reopen after kill " << kill_after;
        const int counter = store->GetInt("counter");
        EXPECT_GE(counter, acknowledged);
        EXPECT_LE(counter, acknowledged + 1);  // the write in flight may or may not have landed
        const int text = std::stoi(store->GetString("text"));
        EXPECT_GE(text, acknowledged);
        EXPECT_TRUE(text == counter || text == counter - 1) << text << " vs " << counter;
        expected_floor = counter;
        store.reset();
        EXPECT_EQ(Raw(file(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    }
}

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
             for (size_t i = 4096 + 100; i < bytes.size(); i += 7) bytes[i] = '\x5a';
             std::ofstream(f, std::ios::binary) << bytes;
         }},
        {"table missing", [](const fs::path& f) { Raw(f, "PRAGMA user_version = 2"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        c.make(folder / kFile);
        const std::string original = ReadBytes(folder / kFile);
        LogCapture log;
        auto store = OpenSqliteStore(folder.str());
        EXPECT_EQ(log.errors(), 1);
        EXPECT_TRUE(log.Contains("not a valid store"));
        auto aside = FilesStartingWith(folder.path(), std::string(kFile) + ".broken-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), original);  // kept for a human to look at

        EXPECT_TRUE(store->saving());
        store->SetInt("ppf_Money", 500);
        store.reset();
        EXPECT_EQ(OpenSqliteStore(folder.str())->GetInt("ppf_Money"), 500);
    }
}

TEST_F(SqliteStoreTest, NewerStoreIsReadButNeverWritten) {
    {
        auto store = OpenSqliteStore(folder_.str());
        store->SetInt("ppf_Money", 900);
        store->SetString("ppf_Bikes_Unlocked", "UULL");
    }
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
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(ReadBytes(file()), before);
    EXPECT_TRUE(FilesStartingWith(folder_.path(), std::string(kFile) + ".").empty());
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
    EXPECT_EQ(Raw(copies[0], "SELECT name, value FROM kv ORDER BY name").size(), 4u);
    EXPECT_EQ(Raw(copies[0], "PRAGMA user_version"), std::vector<std::string>{"1"});

    EXPECT_EQ(store->GetInt("ppf_Money"), 1500);
    EXPECT_EQ(store->GetFloat("ppf_Time_03"), 61.25f);
    EXPECT_EQ(store->GetFloat("vol"), 0.1f);
    EXPECT_EQ(store->GetString("ppf_Bikes_Unlocked"), "ULUL");
    store->SetInt("ppf_Money", 1600);
    store.reset();
    EXPECT_EQ(Raw(file(), "PRAGMA user_version"),
              std::vector<std::string>{std::to_string(engine::kStoreSchemaVersion)});
    auto reopened = OpenSqliteStore(folder_.str());
    EXPECT_EQ(reopened->GetInt("ppf_Money"), 1600);
    EXPECT_EQ(reopened->GetFloat("vol"), 0.1f);
    EXPECT_EQ(FilesStartingWith(folder_.path(), std::string(kFile) + ".v1-").size(), 1u);
}

TEST_F(SqliteStoreTest, FailedWritesKeepTheFileLogOnceAndPlayOn) {
    engine::SqliteStoreSettings tiny;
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
        EXPECT_EQ(log.errors(), 1);
        EXPECT_EQ(store->GetString("rim"), big + "4");
        EXPECT_EQ(store->GetString("other"), big);
        store->SetInt("ppf_Money", 20);  // small writes still fit
        EXPECT_EQ(log.errors(), 1);
        EXPECT_FALSE(log.Contains("works again"));
        store->SetString("rim", "#00FF00");
        store->SetString("other", "");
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
    EXPECT_EQ(OpenSqliteStore(folder_.str())->GetString("rim"), "#FF0000");
}

TEST_F(SqliteStoreTest, UnwritableDataFolderRunsWithoutSavingAndSaysSoOnce) {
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
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes through file permissions";
    struct Case {
        const char* what;
        mode_t file_mode, folder_mode;
    };
    for (const Case& c :
         {Case{"file", 0444, 0755}, Case{"folder", 0644, 0555}, Case{"both", 0444, 0555}}) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        { OpenSqliteStore(folder.str())->SetInt("ppf_Money", 700); }
        chmod((folder / kFile).c_str(), c.file_mode);
        chmod(folder.path().c_str(), c.folder_mode);
        const std::string before = ReadBytes(folder / kFile);
        {
            LogCapture log;
            auto store = OpenSqliteStore(folder.str());
            EXPECT_EQ(store->GetInt("ppf_Money"), 700);
            for (int i = 0; i < 5; ++i) store->SetInt("ppf_Money", i);
            EXPECT_EQ(store->GetInt("ppf_Money"), 4);
            EXPECT_EQ(log.errors(), 1);
        }
        EXPECT_EQ(ReadBytes(folder / kFile), before);
    }
}

}  // namespace
