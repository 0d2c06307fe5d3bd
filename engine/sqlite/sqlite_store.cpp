#include "engine/sqlite/sqlite_store.h"

#include <sqlite3.h>

#include <bit>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/memory_store.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Layout 2: one row per entry with its type; floats are kept as their 32-bit pattern because a
// REAL column turns NaN into NULL and can drop the sign of -0.0.
// Layout 1 had no type column and read the type from the value's own SQLite type.
enum class StoredType : int { kInt = 0, kFloat = 1, kString = 2 };

constexpr const char* kCreateTable =
    "CREATE TABLE kv (name TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO kv (name, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (name) DO UPDATE SET type = excluded.type, value = excluded.value";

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
    enum class OpenResult { kReady, kNotAStore, kGiveUp };
    enum class Check { kOk, kDamaged, kUnreadable };

    OpenResult Open();
    /// Logs `message`, then loads what can be read and keeps nothing open for writing.
    OpenResult ReadOnly(const std::string& message);
    Check CheckIntegrity(std::string& why);
    int UserVersion();
    bool HasTables();
    bool HasColumn(std::string_view table, std::string_view column);
    bool Exec(const char* sql);
    bool MakeWritable();
    bool CopyAside(const fs::path& to);
    bool Migrate(int from, std::string& why);
    bool LoadV1();
    void Load();
    void Close();
    bool MoveAside(std::string_view why);
    void Write(std::string_view name, MemoryStore::Value value);
    bool Upsert(std::string_view name, const MemoryStore::Value& value);
    std::string LastError() const { return db_ ? sqlite3_errmsg(db_) : "cannot open"; }

    MemoryStore cache_;
    fs::path path_;
    SqliteStoreSettings settings_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool saving_ = false;
    bool failing_ = false;
    // Names whose last write did not reach the file; retried with the next write.
    std::set<std::string, std::less<>> unsaved_;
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
    OpenResult result = Open();
    if (result == OpenResult::kNotAStore) {
        // MoveAside has logged; a second failure means the fresh file cannot be made either.
        result = Open();
        if (result == OpenResult::kNotAStore) {
            Log::Error("Store: cannot create a fresh store at " + path_.string() +
                       "; progress will not be saved this run");
            Close();
        }
    }
}

SqliteStore::~SqliteStore() {
    Close();
}

void SqliteStore::Close() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    saving_ = false;
}

bool SqliteStore::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteStore::OpenResult SqliteStore::Open() {
    Close();
    cache_.Clear();
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return ReadOnly("Store: cannot open " + path_.string() + " (" + LastError() +
                        "); progress will not be saved this run");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 250);

    std::string why;
    switch (CheckIntegrity(why)) {
        case Check::kOk:
            break;
        case Check::kDamaged:
            return MoveAside(why) ? OpenResult::kNotAStore : OpenResult::kGiveUp;
        case Check::kUnreadable:
            return ReadOnly("Store: cannot open " + path_.string() + " for writing (" + why +
                            "); progress will not be saved this run");
    }
    const int version = UserVersion();
    if (version == 0 && HasTables())
        return MoveAside("it holds tables of another program") ? OpenResult::kNotAStore
                                                               : OpenResult::kGiveUp;
    if (version > kStoreSchemaVersion)
        return ReadOnly("Store: " + path_.string() +
                        " was saved by a newer version of the game (layout " +
                        std::to_string(version) + "); running without saving so it stays intact");
    if ((version == 1 && !HasColumn("kv", "value")) ||
        (version == kStoreSchemaVersion && !HasColumn("kv", "type")))
        return MoveAside("its table is missing") ? OpenResult::kNotAStore : OpenResult::kGiveUp;

    if (!MakeWritable())
        return ReadOnly("Store: " + path_.string() + " cannot be written (" + LastError() +
                        "); progress will not be saved this run");
    if (version < kStoreSchemaVersion && !Migrate(version, why))
        return ReadOnly("Store: cannot update " + path_.string() + " (" + why +
                        "); running without saving so it stays intact");
    Load();
    if (sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr) != SQLITE_OK)
        return ReadOnly("Store: cannot prepare writes to " + path_.string() + " (" + LastError() +
                        "); progress will not be saved this run");
    saving_ = true;
    return OpenResult::kReady;
}

SqliteStore::OpenResult SqliteStore::ReadOnly(const std::string& message) {
    Close();
    Log::Error(message);
    std::error_code ec;
    if (!fs::exists(path_, ec))
        return OpenResult::kReady;
    // A WAL file in a folder we cannot write can only be read as immutable.
    const std::string uri = "file:" + UriPath(path_.string()) + "?immutable=1";
    for (const std::string& name : {path_.string(), uri}) {
        std::string why;
        if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
                SQLITE_OK &&
            CheckIntegrity(why) == Check::kOk)
            break;
        Close();
    }
    if (db_) {
        if (UserVersion() == 1)
            LoadV1();
        else if (HasColumn("kv", "type"))
            Load();
    }
    Close();
    return OpenResult::kReady;
}

SqliteStore::Check SqliteStore::CheckIntegrity(std::string& why) {
    // The first read of the file: a file that is not SQLite at all fails here too.
    Statement check(db_, "PRAGMA quick_check");
    int rc = check ? check.Step() : sqlite3_errcode(db_);
    if (rc != SQLITE_ROW) {
        why = LastError();
        const int primary = sqlite3_errcode(db_) & 0xff;
        return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Check::kDamaged
                                                                     : Check::kUnreadable;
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

bool SqliteStore::HasTables() {
    Statement q(db_, "SELECT count(*) FROM sqlite_schema");
    return q && q.Step() == SQLITE_ROW && sqlite3_column_int(q.get(), 0) > 0;
}

bool SqliteStore::HasColumn(std::string_view table, std::string_view column) {
    Statement q(db_, "SELECT count(*) FROM pragma_table_info(?1) WHERE name = ?2");
    if (!q)
        return false;
    sqlite3_bind_text(q.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(q.get(), 2, column.data(), static_cast<int>(column.size()), SQLITE_TRANSIENT);
    return q.Step() == SQLITE_ROW && sqlite3_column_int(q.get(), 0) > 0;
}

bool SqliteStore::MakeWritable() {
    if (sqlite3_db_readonly(db_, "main") == 1)
        return false;
    // WAL with FULL sync: a commit is on disk when the write returns, and a kill at any moment
    // leaves either the old or the new value. Where WAL cannot be set up, the rollback journal
    // gives the same guarantee.
    {
        Statement wal(db_, "PRAGMA journal_mode = WAL");
        if (wal)
            wal.Step();
    }
    if (!Exec("PRAGMA synchronous = FULL"))
        return false;
    if (settings_.max_pages > 0) {
        std::string cap = "PRAGMA max_page_count = " + std::to_string(settings_.max_pages);
        Exec(cap.c_str());
    }
    // Take the write lock once to learn now, not at the first save, whether writes work.
    if (!Exec("BEGIN IMMEDIATE"))
        return false;
    return Exec("COMMIT");
}

bool SqliteStore::CopyAside(const fs::path& to) {
    sqlite3* copy = nullptr;
    bool ok = sqlite3_open_v2(to.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
        ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
    }
    sqlite3_close(copy);
    return ok;
}

bool SqliteStore::Migrate(int from, std::string& why) {
    if (from >= 1) {
        fs::path copy = AsideName(path_, "v" + std::to_string(from));
        if (!CopyAside(copy)) {
            why = "cannot copy it aside first";
            return false;
        }
        Log::Info("Store: updating " + path_.string() + " from layout " + std::to_string(from) +
                  "; the old file is kept as " + copy.string());
    }
    bool ok = Exec("BEGIN IMMEDIATE");
    if (ok && from == 0)
        ok = Exec(kCreateTable);
    if (ok && from == 1) {
        ok = Exec("ALTER TABLE kv RENAME TO kv_v1") && Exec(kCreateTable) &&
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
    if (ok && Exec("COMMIT"))
        return true;
    why = LastError();
    Exec("ROLLBACK");
    return false;
}

bool SqliteStore::LoadV1() {
    Statement rows(db_, "SELECT name, value FROM kv");
    if (!rows)
        return false;
    while (rows.Step() == SQLITE_ROW) {
        std::string name = Text(rows.get(), 0);
        switch (sqlite3_column_type(rows.get(), 1)) {
            case SQLITE_INTEGER:
                cache_.Set(name, static_cast<int32_t>(sqlite3_column_int64(rows.get(), 1)));
                break;
            case SQLITE_FLOAT:
                cache_.Set(name, static_cast<float>(sqlite3_column_double(rows.get(), 1)));
                break;
            case SQLITE_TEXT:
                cache_.Set(name, Text(rows.get(), 1));
                break;
            default:
                break;
        }
    }
    return true;
}

void SqliteStore::Load() {
    Statement rows(db_, "SELECT name, type, value FROM kv");
    if (!rows)
        return;
    while (rows.Step() == SQLITE_ROW) {
        std::string name = Text(rows.get(), 0);
        switch (static_cast<StoredType>(sqlite3_column_int(rows.get(), 1))) {
            case StoredType::kInt:
                cache_.Set(name, static_cast<int32_t>(sqlite3_column_int64(rows.get(), 2)));
                break;
            case StoredType::kFloat:
                cache_.Set(name, std::bit_cast<float>(
                                     static_cast<uint32_t>(sqlite3_column_int64(rows.get(), 2))));
                break;
            case StoredType::kString:
                cache_.Set(name, Text(rows.get(), 2));
                break;
        }
    }
}

bool SqliteStore::MoveAside(std::string_view why) {
    Close();
    fs::path aside = AsideName(path_, "broken");
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
        Log::Error("Store: " + path_.string() + " is not a valid store (" + std::string(why) +
                   ") and cannot be moved aside (" + ec.message() +
                   "); progress will not be saved this run");
        return false;
    }
    // Journal files belong to the broken file; a fresh store must not replay them.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = path_.string() + suffix;
        if (fs::exists(side, ec))
            fs::rename(side, aside.string() + suffix, ec);
    }
    Log::Error("Store: " + path_.string() + " is not a valid store (" + std::string(why) +
               "); moved it aside to " + aside.string() + " and started a fresh one");
    return true;
}

bool SqliteStore::Upsert(std::string_view name, const MemoryStore::Value& value) {
    sqlite3_stmt* s = upsert_;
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
    bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return ok;
}

void SqliteStore::Write(std::string_view name, MemoryStore::Value value) {
    // Memory first: the game plays on with the new value even when the file cannot take it.
    cache_.Set(name, std::move(value));
    if (!saving_)
        return;
    if (!Upsert(name, *cache_.Find(name))) {
        if (!failing_)
            Log::Error("Store: cannot save to " + path_.string() + " (" + LastError() +
                       "); the game goes on and keeps trying");
        failing_ = true;
        unsaved_.emplace(name);
        return;
    }
    // Each one alone, so an entry that can never fit does not hold back the others.
    for (auto it = unsaved_.begin(); it != unsaved_.end();) {
        if (*it == name || Upsert(*it, *cache_.Find(*it)))
            it = unsaved_.erase(it);
        else
            ++it;
    }
    if (failing_ && unsaved_.empty()) {
        Log::Info("Store: saving to " + path_.string() + " works again");
        failing_ = false;
    }
}

}  // namespace

std::unique_ptr<KeyValueStore> OpenSqliteStore(const std::string& folder,
                                               const SqliteStoreSettings& settings) {
    return std::make_unique<SqliteStore>(folder, settings);
}

}  // namespace engine
