#include "engine/sqlite/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/memory_store.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Layout 2: one row per entry with its type; floats are kept as their 32-bit pattern because a
// REAL column turns NaN into NULL and can drop the sign of -0.0.
// Layout 1 had no type column and read the type from the value's own SQLite type.
enum class StoredType : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kCreateTable =
    "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO kv (name, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (name) DO UPDATE SET type = excluded.type, value = excluded.value";

// How long the checks at open and the last saves at exit wait for another program's lock on
// the file (SQLite's busy handler backs off between its tries), and how long an ordinary write
// waits, short enough not to stall a frame for long.
constexpr int kPatientWaitMs = 2000;
constexpr int kWriteWaitMs = 250;
// After a write met such a lock, later writes only queue for this long, doubling each time.
constexpr Clock::duration kFirstBackOff = std::chrono::seconds(1);
constexpr Clock::duration kLongestBackOff = std::chrono::seconds(30);

bool IsBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}
bool IsDamage(int rc) {
    return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    int Step() { return sqlite3_step(stmt_); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string Text(sqlite3_stmt* stmt, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return p ? std::string(p, sqlite3_column_bytes(stmt, column)) : std::string();
}

std::string Timestamp() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

// `base` + "." + tag + "-" + timestamp, with a counter when that name is taken.
fs::path AsideName(const fs::path& base, std::string_view tag) {
    std::string stem = base.string() + "." + std::string(tag) + "-" + Timestamp();
    fs::path path = stem;
    std::error_code ec;
    for (int n = 1; fs::exists(path, ec); ++n) path = stem + "-" + std::to_string(n);
    return path;
}

// A path for an SQLite "file:" URI: everything outside a safe set is percent-escaped.
std::string UriPath(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (alnum || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Binds one entry to an upsert statement and runs it; the SQLite result code.
int Upsert(sqlite3_stmt* s, std::string_view name, const MemoryStore::Value& value) {
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(s, 2, static_cast<int>(StoredType::kInt));
        sqlite3_bind_int(s, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(s, 2, static_cast<int>(StoredType::kFloat));
        sqlite3_bind_int64(s, 3, std::bit_cast<uint32_t>(*f));
    } else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_int(s, 2, static_cast<int>(StoredType::kString));
        sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    return sqlite3_step(s);
}

class SqliteStore final : public KeyValueStore {
public:
    SqliteStore(const std::string& folder, const SqliteStoreSettings& settings);
    ~SqliteStore() override;

    int32_t GetInt(std::string_view name) const override { return cache_.GetInt(name); }
    float GetFloat(std::string_view name) const override { return cache_.GetFloat(name); }
    std::string GetString(std::string_view name) const override { return cache_.GetString(name); }
    void SetInt(std::string_view name, int32_t value) override { Write(name, value); }
    void SetFloat(std::string_view name, float value) override { Write(name, value); }
    void SetString(std::string_view name, std::string_view value) override {
        Write(name, std::string(value));
    }
    bool saving() const override { return saving_; }

private:
    enum class OpenResult { kReady, kBusy, kMovedAside, kNotSaving };
    enum class Check { kOk, kDamaged, kUnreadable };

    bool LockFolder(const fs::path& folder);
    OpenResult Open();
    OpenResult Prepare();
    OpenResult Reopen();
    /// Logs `message` and keeps nothing open for writing; loads what the file holds unless the
    /// game already has its entries in memory.
    OpenResult ReadOnly(const std::string& message);
    std::string WriteProblem(int rc) const;
    void LoadReadOnly();
    bool ReadFrom(const std::string& name, int flags);
    bool ReadWalCopy();
    Check CheckIntegrity(std::string& why);
    int UserVersion();
    bool HasForeignObjects();
    bool HasColumns(int layout);
    std::string LayoutProblem(int version);
    bool Exec(const char* sql);
    bool CopyAside(const fs::path& to, std::string& why);
    bool Migrate(int from, fs::path& copy, std::string& why);
    std::optional<MemoryStore::Value> Decode(int layout, sqlite3_stmt* s, int type_column);
    bool Load(int layout);
    int Salvage();
    void ReportClamped();
    void Close();
    OpenResult MoveAside(std::string_view why, int kept);
    void Write(std::string_view name, MemoryStore::Value value);
    void Flush();
    void WaitForLock();
    void BackOff();
    std::string LastError() const { return db_ ? sqlite3_errmsg(db_) : "cannot open"; }

    MemoryStore cache_;
    fs::path path_;
    SqliteStoreSettings settings_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    int lock_fd_ = -1;
    bool saving_ = false;
    // Open for writing, but the checks at open wait for another program to let go of the file.
    bool pending_ = false;
    bool failing_ = false;
    std::string last_error_;
    // Names whose last write did not reach the file yet.
    std::set<std::string, std::less<>> unsaved_;
    Clock::time_point retry_at_{};
    Clock::duration back_off_{};
    // Whole numbers found beyond 32 bits while loading, for one log line.
    int clamped_ = 0;
    std::string clamped_name_;
};

SqliteStore::SqliteStore(const std::string& folder, const SqliteStoreSettings& settings)
    : settings_(settings) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        Log::Error("Store: cannot use the data folder " + folder + " (" +
                   (ec ? ec.message() : std::string("not a folder")) +
                   "); progress will not be saved this run");
        return;
    }
    path_ = fs::path(folder) / settings_.file_name;
    if (!LockFolder(folder)) {
        Log::Error("Store: another instance of the game is running with the data folder " + folder +
                   "; this one shows the saved progress but saves nothing");
        LoadReadOnly();
        return;
    }
    switch (Open()) {
        case OpenResult::kReady:
            if (!Load(kStoreSchemaVersion))
                ReadOnly("Store: cannot read " + path_.string() + " (" + LastError() +
                         "); progress will not be saved this run");
            break;
        case OpenResult::kBusy:
            WaitForLock();
            break;
        default:
            break;
    }
}

SqliteStore::~SqliteStore() {
    if (saving_ && !unsaved_.empty()) {
        // The last chance for writes that met a lock: wait longer than a frame could.
        sqlite3_busy_timeout(db_, kPatientWaitMs);
        retry_at_ = {};
        Flush();
        if (saving_ && !unsaved_.empty())
            Log::Error("Store: " + std::to_string(unsaved_.size()) +
                       " values could not be saved to " + path_.string() +
                       " before the game ended (" + last_error_ + ")");
    }
    Close();
    if (lock_fd_ >= 0)
        close(lock_fd_);
}

// An advisory lock on a file beside the store, held while the store lives: only one running
// game saves to a folder. The file stays when the game ends; removing it would race with the
// next game taking it. False only when another process holds it; where no lock can be had at
// all (a folder nobody may write), the transactions below still keep the file whole.
bool SqliteStore::LockFolder(const fs::path& folder) {
    const fs::path file = folder / (settings_.file_name + ".lock");
    lock_fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock_fd_ < 0)
        lock_fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock_fd_ < 0 || flock(lock_fd_, LOCK_EX | LOCK_NB) == 0)
        return true;
    return errno != EWOULDBLOCK;
}

void SqliteStore::Close() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    saving_ = false;
    pending_ = false;
}

bool SqliteStore::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Opens the file for writing and runs the checks; a damaged or foreign file moved aside is
// replaced by a fresh one once. kBusy leaves the file open for reading.
SqliteStore::OpenResult SqliteStore::Open() {
    OpenResult result = Reopen();
    if (result == OpenResult::kMovedAside) {
        result = Reopen();
        if (result == OpenResult::kMovedAside) {
            Log::Error("Store: cannot create a fresh store at " + path_.string() +
                       "; progress will not be saved this run");
            Close();
            return OpenResult::kNotSaving;
        }
    }
    return result;
}

SqliteStore::OpenResult SqliteStore::Reopen() {
    Close();
    const int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return ReadOnly("Store: cannot open " + path_.string() + " (" + WriteProblem(rc) +
                        "); progress will not be saved this run");
    sqlite3_extended_result_codes(db_, 1);
    if (sqlite3_db_readonly(db_, "main") == 1)
        return ReadOnly("Store: " + path_.string() + " cannot be written (" +
                        WriteProblem(SQLITE_READONLY) + "); progress will not be saved this run");
    sqlite3_busy_timeout(db_, kPatientWaitMs);
    const OpenResult result = Prepare();
    if (db_)
        sqlite3_busy_timeout(db_, kWriteWaitMs);
    return result;
}

// Another program held the file through the checks at open. Reads go on beside its write
// lock, so the game starts with what was saved; the checks and the saves wait for it to let go.
void SqliteStore::WaitForLock() {
    const bool read = Exec("BEGIN");
    const int version = UserVersion();
    bool loaded = read && version <= kStoreSchemaVersion;
    if (loaded && version >= 1 && HasColumns(version))
        loaded = Load(version);
    Exec("COMMIT");
    if (!loaded) {
        ReadOnly("Store: " + path_.string() +
                 " stays locked by another program; progress will not be saved this run");
        return;
    }
    saving_ = true;
    pending_ = true;
    last_error_ = "locked by another program";
    BackOff();
    Log::Info("Store: " + path_.string() +
              " is locked by another program; saving starts once it lets go");
}

// Every check and change at open happens in one write transaction: another game or program
// that changed the file a moment ago is seen whole, and no change is made twice.
SqliteStore::OpenResult SqliteStore::Prepare() {
    const int begin = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (IsBusy(begin))
        return OpenResult::kBusy;
    if (IsDamage(begin))
        return MoveAside(LastError(), -1);
    if (begin != SQLITE_OK)
        return ReadOnly("Store: " + path_.string() + " cannot be written (" + WriteProblem(begin) +
                        "); progress will not be saved this run");

    std::string why;
    switch (CheckIntegrity(why)) {
        case Check::kOk:
            break;
        case Check::kDamaged: {
            const int kept = Salvage();
            Exec("ROLLBACK");
            return MoveAside(why, kept);
        }
        case Check::kUnreadable:
            Exec("ROLLBACK");
            return ReadOnly("Store: cannot read " + path_.string() + " (" + why +
                            "); progress will not be saved this run");
    }
    const int version = UserVersion();
    if (version > kStoreSchemaVersion) {
        Exec("ROLLBACK");
        return ReadOnly("Store: " + path_.string() +
                        " was saved by a newer version of the game (layout " +
                        std::to_string(version) + "); running without saving so it stays intact");
    }
    if (std::string problem = LayoutProblem(version); !problem.empty()) {
        Exec("ROLLBACK");
        return MoveAside(problem, -1);
    }
    fs::path copy;
    if (version < kStoreSchemaVersion && !Migrate(version, copy, why)) {
        Exec("ROLLBACK");
        return ReadOnly("Store: cannot update " + path_.string() + " (" + why +
                        "); running without saving so it stays intact");
    }
    const int commit = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (commit != SQLITE_OK) {
        const std::string error = LastError();
        Exec("ROLLBACK");
        std::error_code ec;
        if (!copy.empty())
            fs::remove(copy, ec);
        if (IsBusy(commit))
            return OpenResult::kBusy;
        return ReadOnly("Store: " + path_.string() + " cannot be written (" + WriteProblem(commit) +
                        ": " + error + "); progress will not be saved this run");
    }

    // WAL with FULL sync: a commit is on disk when the write returns, and a kill at any moment
    // leaves either the old or the new value. Where WAL cannot be set up, the rollback journal
    // gives the same guarantee.
    {
        Statement wal(db_, "PRAGMA journal_mode = WAL");
        if (wal)
            wal.Step();
    }
    if (!Exec("PRAGMA synchronous = FULL"))
        return ReadOnly("Store: " + path_.string() + " cannot be written (" + LastError() +
                        "); progress will not be saved this run");
    if (settings_.max_pages > 0) {
        std::string cap = "PRAGMA max_page_count = " + std::to_string(settings_.max_pages);
        Exec(cap.c_str());
    }
    if (sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr) != SQLITE_OK)
        return ReadOnly("Store: cannot prepare writes to " + path_.string() + " (" + LastError() +
                        "); progress will not be saved this run");
    saving_ = true;
    pending_ = false;
    return OpenResult::kReady;
}

SqliteStore::OpenResult SqliteStore::ReadOnly(const std::string& message) {
    Close();
    Log::Error(message);
    if (cache_.size() == 0)
        LoadReadOnly();
    return OpenResult::kNotSaving;
}

// Why writing fails, in words a player can act on.
std::string SqliteStore::WriteProblem(int rc) const {
    std::error_code ec;
    if (fs::exists(path_, ec) && access(path_.c_str(), W_OK) != 0)
        return errno == EROFS ? "the disk is mounted read-only"
                              : "the file is read-only for this user";
    const fs::path folder = path_.parent_path();
    if (access(folder.c_str(), W_OK) != 0)
        return errno == EROFS ? "the disk is mounted read-only"
                              : "the folder " + folder.string() + " is read-only for this user";
    return sqlite3_errstr(rc);
}

// Loads what the file holds without changing it or anything beside it.
void SqliteStore::LoadReadOnly() {
    std::error_code ec;
    if (!fs::exists(path_, ec))
        return;
    if (ReadFrom(path_.string(), SQLITE_OPEN_READONLY) || ReadWalCopy())
        return;
    // Without a WAL, an immutable file needs no lock and no index.
    ReadFrom("file:" + UriPath(path_.string()) + "?immutable=1",
             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

bool SqliteStore::ReadFrom(const std::string& name, int flags) {
    Close();
    std::string why;
    bool ok = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(db_, kWriteWaitMs);
        ok = Exec("BEGIN") && CheckIntegrity(why) == Check::kOk;
    }
    if (ok) {
        const int version = UserVersion();
        if (version == 1 && HasColumns(1))
            ok = Load(1);
        else if (version >= kStoreSchemaVersion && HasColumns(kStoreSchemaVersion))
            ok = Load(kStoreSchemaVersion);
    }
    if (!ok)
        cache_.Clear();
    Close();
    return ok;
}

// SQLite reads a WAL only through its index, which it cannot build in a folder it may not
// write; a copy of both files in a temporary folder reads as the game last saved it.
bool SqliteStore::ReadWalCopy() {
    const fs::path wal = path_.string() + "-wal";
    std::error_code ec;
    if (fs::file_size(wal, ec) == 0 || ec)
        return false;
    std::string folder = (fs::temp_directory_path(ec) / "wheelie-store-XXXXXX").string();
    if (ec || !mkdtemp(folder.data()))
        return false;
    const fs::path copy = fs::path(folder) / "store.sqlite3";
    const bool ok = fs::copy_file(path_, copy, ec) &&
                    fs::copy_file(wal, copy.string() + "-wal", ec) &&
                    ReadFrom(copy.string(), SQLITE_OPEN_READWRITE);
    fs::remove_all(folder, ec);
    return ok;
}

SqliteStore::Check SqliteStore::CheckIntegrity(std::string& why) {
    // A file that is not SQLite at all fails here too.
    Statement check(db_, "PRAGMA quick_check");
    int rc = check ? check.Step() : sqlite3_errcode(db_);
    if (rc != SQLITE_ROW) {
        why = LastError();
        return IsDamage(sqlite3_errcode(db_)) ? Check::kDamaged : Check::kUnreadable;
    }
    std::string first = Text(check.get(), 0);
    if (first != "ok" || check.Step() != SQLITE_DONE) {
        why = "integrity check: " + first;
        return Check::kDamaged;
    }
    return Check::kOk;
}

int SqliteStore::UserVersion() {
    Statement q(db_, "PRAGMA user_version");
    return q && q.Step() == SQLITE_ROW ? sqlite3_column_int(q.get(), 0) : 0;
}

// Anything in the schema besides the table kv and its indexes (SQLite's own tables aside).
bool SqliteStore::HasForeignObjects() {
    Statement q(db_,
                "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                "AND NOT (type = 'table' AND name = 'kv') AND NOT (type = 'index' AND "
                "tbl_name = 'kv')");
    return !q || q.Step() != SQLITE_ROW || sqlite3_column_int(q.get(), 0) > 0;
}

// Whether kv has exactly the columns of `layout`, keyed by name.
bool SqliteStore::HasColumns(int layout) {
    Statement q(db_, "SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid");
    std::string columns;
    while (q && q.Step() == SQLITE_ROW)
        columns += Text(q.get(), 0) + (sqlite3_column_int(q.get(), 1) ? "*" : "") + " ";
    return columns == (layout == 1 ? "name* value " : "name* type value ");
}

// Why the file is not a store of this game at `version`; empty when it is.
std::string SqliteStore::LayoutProblem(int version) {
    if (version < 0)
        return "it is not the game's: its version is " + std::to_string(version);
    if (version == 0)
        return HasForeignObjects() ? "it holds tables of another program" : "";
    if (HasForeignObjects())
        return "it holds tables of another program";
    Statement kv(db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'kv'");
    if (!kv || kv.Step() != SQLITE_ROW || sqlite3_column_int(kv.get(), 0) == 0)
        return "its table is missing";
    if (!HasColumns(version))
        return version == 1 ? "its table does not have the columns name, value"
                            : "its table does not have the columns name, type, value";
    return {};
}

// Copies the file as last committed. The copy reads through a connection of its own: this one
// holds the write lock, which a backup cannot read through, and has changed nothing yet.
bool SqliteStore::CopyAside(const fs::path& to, std::string& why) {
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    bool ok = sqlite3_open_v2(path_.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_open_v2(to.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(source, kPatientWaitMs);
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
    }
    if (!ok)
        why = "cannot copy it aside first: " +
              std::string(copy ? sqlite3_errmsg(copy) : sqlite3_errmsg(source));
    sqlite3_close(copy);
    sqlite3_close(source);
    if (!ok) {
        // A part of a copy is no use to anyone, and the next run would add another.
        std::error_code ec;
        fs::remove(to, ec);
        fs::remove(to.string() + "-journal", ec);
    }
    return ok;
}

// Runs inside the transaction of Prepare, which commits or rolls back; `copy` is the copy of
// the old file, if one was made.
bool SqliteStore::Migrate(int from, fs::path& copy, std::string& why) {
    if (from >= 1) {
        copy = AsideName(path_, "v" + std::to_string(from));
        if (!CopyAside(copy, why))
            return false;
    }
    bool ok = Exec(from == 0 ? kCreateTable : "ALTER TABLE kv RENAME TO kv_v1");
    if (ok && from == 0) {
        // A fresh store after a damaged one starts with what could be saved from it.
        Statement insert(db_, kUpsert);
        ok = bool(insert);
        cache_.ForEach([&](const std::string& name, const MemoryStore::Value& value) {
            ok = ok && Upsert(insert.get(), name, value) == SQLITE_DONE;
        });
    }
    if (ok && from == 1) {
        ok = Exec(kCreateTable) &&
             Exec(
                 "INSERT INTO kv (name, type, value) "
                 "SELECT name, CASE typeof(value) WHEN 'integer' THEN 0 ELSE 2 END, value "
                 "FROM kv_v1 WHERE typeof(value) IN ('integer', 'text')");
        // Floats were REAL; they move to their bit pattern.
        Statement reals(db_, "SELECT name, value FROM kv_v1 WHERE typeof(value) = 'real'");
        Statement insert(db_, kUpsert);
        ok = ok && reals && insert;
        while (ok && reals.Step() == SQLITE_ROW) {
            auto bits =
                std::bit_cast<uint32_t>(static_cast<float>(sqlite3_column_double(reals.get(), 1)));
            sqlite3_reset(insert.get());
            sqlite3_bind_value(insert.get(), 1, sqlite3_column_value(reals.get(), 0));
            sqlite3_bind_int(insert.get(), 2, static_cast<int>(StoredType::kFloat));
            sqlite3_bind_int64(insert.get(), 3, bits);
            ok = insert.Step() == SQLITE_DONE;
        }
        ok = ok && Exec("DROP TABLE kv_v1");
    }
    if (ok) {
        std::string set = "PRAGMA user_version = " + std::to_string(kStoreSchemaVersion);
        ok = Exec(set.c_str());
    }
    if (!ok) {
        why = LastError();
        std::error_code ec;
        if (!copy.empty())
            fs::remove(copy, ec);
        copy.clear();
        return false;
    }
    if (from >= 1)
        Log::Info("Store: updating " + path_.string() + " from layout " + std::to_string(from) +
                  "; the old file is kept as " + copy.string());
    return true;
}

// One row's value, or nullopt when the row cannot be one the game wrote.
std::optional<MemoryStore::Value> SqliteStore::Decode(int layout, sqlite3_stmt* s,
                                                      int type_column) {
    const int column = type_column + 1;
    const int storage = sqlite3_column_type(s, column);
    StoredType type;
    if (layout == 1) {
        if (storage == SQLITE_FLOAT)
            return static_cast<float>(sqlite3_column_double(s, column));
        if (storage != SQLITE_INTEGER && storage != SQLITE_TEXT)
            return std::nullopt;
        type = storage == SQLITE_INTEGER ? StoredType::kInt : StoredType::kString;
    } else {
        type = static_cast<StoredType>(sqlite3_column_int(s, type_column));
    }
    switch (type) {
        case StoredType::kInt: {
            if (storage != SQLITE_INTEGER)
                return std::nullopt;
            const sqlite3_int64 v = sqlite3_column_int64(s, column);
            constexpr sqlite3_int64 lo = std::numeric_limits<int32_t>::min();
            constexpr sqlite3_int64 hi = std::numeric_limits<int32_t>::max();
            if (v < lo || v > hi) {
                if (clamped_++ == 0)
                    clamped_name_ = Text(s, type_column - 1);
            }
            return static_cast<int32_t>(std::clamp(v, lo, hi));
        }
        case StoredType::kFloat: {
            const sqlite3_int64 bits = sqlite3_column_int64(s, column);
            if (storage != SQLITE_INTEGER || bits < 0 || bits > 0xffffffffLL)
                return std::nullopt;
            return std::bit_cast<float>(static_cast<uint32_t>(bits));
        }
        case StoredType::kString:
            if (storage != SQLITE_TEXT)
                return std::nullopt;
            return Text(s, column);
    }
    return std::nullopt;
}

// Reads every entry of `layout`'s table; false when reading stopped at an error.
bool SqliteStore::Load(int layout) {
    Statement rows(
        db_, layout == 1 ? "SELECT name, NULL, value FROM kv" : "SELECT name, type, value FROM kv");
    if (!rows)
        return false;
    int rc;
    while ((rc = rows.Step()) == SQLITE_ROW)
        if (auto value = Decode(layout, rows.get(), 1))
            cache_.Set(Text(rows.get(), 0), std::move(*value));
    ReportClamped();
    return rc == SQLITE_DONE;
}

// Copies the entries that still read back from a damaged file into memory, for the fresh store
// that replaces it: the table in its own order first, then the rows behind a damaged page,
// found through the index of names. Entries the game already holds are left as they are.
// Returns how many were kept.
int SqliteStore::Salvage() {
    const int layout = UserVersion() == 1 ? 1 : kStoreSchemaVersion;
    const std::string columns = layout == 1 ? "name, NULL, value" : "name, type, value";
    std::set<sqlite3_int64> seen;
    int kept = 0;
    auto keep = [&](sqlite3_stmt* s, int first) {
        const std::string name = Text(s, first);
        if (name.empty() || cache_.Find(name))
            return;
        if (auto value = Decode(layout, s, first + 1)) {
            cache_.Set(name, std::move(*value));
            ++kept;
        }
    };
    Statement all(db_, ("SELECT rowid, " + columns + " FROM kv").c_str());
    int rc = SQLITE_DONE;
    while (all && (rc = all.Step()) == SQLITE_ROW) {
        seen.insert(sqlite3_column_int64(all.get(), 0));
        keep(all.get(), 1);
    }
    if (all && rc != SQLITE_DONE) {
        std::vector<sqlite3_int64> behind;
        Statement index(db_, "SELECT rowid FROM kv INDEXED BY sqlite_autoindex_kv_1");
        while (index && index.Step() == SQLITE_ROW) {
            const sqlite3_int64 rowid = sqlite3_column_int64(index.get(), 0);
            if (!seen.count(rowid))
                behind.push_back(rowid);
        }
        Statement one(db_, ("SELECT " + columns + " FROM kv WHERE rowid = ?1").c_str());
        for (sqlite3_int64 rowid : behind) {
            if (!one)
                break;
            sqlite3_reset(one.get());
            sqlite3_bind_int64(one.get(), 1, rowid);
            if (one.Step() == SQLITE_ROW)
                keep(one.get(), 0);
        }
    }
    ReportClamped();
    return kept;
}

void SqliteStore::ReportClamped() {
    if (clamped_ == 0)
        return;
    Log::Error("Store: " + std::to_string(clamped_) + " whole numbers in " + path_.string() +
               " do not fit 32 bits (\"" + clamped_name_ +
               "\" is one); each reads as the nearest value that does");
    clamped_ = 0;
}

// `kept` is how many entries were saved from the file, or -1 when it held none of the game's.
SqliteStore::OpenResult SqliteStore::MoveAside(std::string_view why, int kept) {
    Close();
    fs::path aside = AsideName(path_, "broken");
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
        Log::Error("Store: " + path_.string() + " is not a valid store (" + std::string(why) +
                   ") and cannot be moved aside (" + ec.message() +
                   "); progress will not be saved this run");
        return OpenResult::kNotSaving;
    }
    // Journal files belong to the broken file; a fresh store must not replay them.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = path_.string() + suffix;
        if (fs::exists(side, ec))
            fs::rename(side, aside.string() + suffix, ec);
    }
    std::string line = "Store: " + path_.string() + " is not a valid store (" + std::string(why) +
                       "); moved it aside to " + aside.string() + " and started a fresh one";
    if (kept >= 0)
        line += " with the " + std::to_string(kept) + " values that still read back";
    Log::Error(line);
    return OpenResult::kMovedAside;
}

void SqliteStore::Write(std::string_view name, MemoryStore::Value value) {
    // Memory first: the game plays on with the new value even when the file cannot take it.
    cache_.Set(name, std::move(value));
    if (!saving_)
        return;
    unsaved_.emplace(name);
    // Another program held the file a moment ago: queue until the back-off has passed, so that
    // frames do not wait on it write after write.
    if (Clock::now() < retry_at_)
        return;
    Flush();
}

void SqliteStore::Flush() {
    if (pending_) {
        OpenResult result = Prepare();
        if (result == OpenResult::kMovedAside)
            result = Open();
        if (result == OpenResult::kBusy) {
            saving_ = true;
            pending_ = true;
            BackOff();
            return;
        }
        if (result != OpenResult::kReady)
            return;
    }
    // Each one alone, so an entry that can never fit does not hold back the others.
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        const int rc = Upsert(upsert_, *it, *cache_.Find(*it));
        if (rc == SQLITE_DONE) {
            sqlite3_reset(upsert_);
            it = unsaved_.erase(it);
            continue;
        }
        last_error_ = LastError();
        sqlite3_reset(upsert_);
        if (!failing_)
            Log::Error("Store: cannot save to " + path_.string() + " (" + last_error_ +
                       "); the game goes on and keeps trying");
        failing_ = true;
        if (IsBusy(rc)) {
            BackOff();
            return;
        }
        ++it;
    }
    back_off_ = {};
    if (failing_ && unsaved_.empty()) {
        Log::Info("Store: saving to " + path_.string() + " works again");
        failing_ = false;
    }
}

void SqliteStore::BackOff() {
    back_off_ =
        back_off_ == Clock::duration{} ? kFirstBackOff : std::min(back_off_ * 2, kLongestBackOff);
    retry_at_ = Clock::now() + back_off_;
}

}  // namespace

std::unique_ptr<KeyValueStore> OpenSqliteStore(const std::string& folder,
                                               const SqliteStoreSettings& settings) {
    return std::make_unique<SqliteStore>(folder, settings);
}

}  // namespace engine
