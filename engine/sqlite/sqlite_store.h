#pragma once
// The key-value store saved in an SQLite file in the persistent data folder. Every write is
// committed before it returns; reads come from memory. Chosen once at start-up in app/.

#include <memory>
#include <string>

#include "engine/platform/key_value_store.h"

namespace engine {

/// Layout version this build reads and writes; a file with a higher one is never written.
inline constexpr int kStoreSchemaVersion = 2;

struct SqliteStoreSettings {
    /// File name inside the folder.
    std::string file_name = "store.sqlite3";
    /// Cap on the file's size in database pages (4 KiB each); 0 for none. A write that would
    /// grow the file past it fails like a full disk.
    int max_pages = 0;
};

/// Opens (or creates) the store in `folder`, creating the folder if needed. Never fails: a
/// damaged or foreign file is moved aside and replaced (keeping what still reads back), and
/// when nothing can be saved the store keeps its entries in memory and says so once in the log.
/// One store at a time saves to a folder: while one is open (in any process), another opened
/// on the same folder reads the saved entries and saves nothing. Writes that meet another
/// program's lock on the file are retried later and once more when the store is destroyed.
std::unique_ptr<KeyValueStore> OpenSqliteStore(const std::string& folder,
                                               const SqliteStoreSettings& settings = {});

}  // namespace engine
