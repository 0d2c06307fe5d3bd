#pragma once
// One file of the game's cache folder: a header naming what the file holds (its kind, the
// format's version, the key of everything it was made from) and a checksum over the payload.
// A file that is missing, foreign, stale or damaged reads as none, and the caller makes the
// payload again.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/checksum.h"

namespace engine {

struct CacheFileKind {
    /// Eight characters telling this kind of file from every other.
    char magic[8];
    /// Bumped whenever the payload's layout or the way it is made changes.
    std::uint32_t format;
};

/// `folder`/`key` as sixteen hex digits, then `extension` (".routes").
std::string CacheFilePath(const std::string& folder, std::uint64_t key, std::string_view extension);

/// The payload of the file at `path` when it is of `kind`, made from `key` and whole.
std::optional<std::string> ReadCacheFile(const std::string& path, const CacheFileKind& kind,
                                         std::uint64_t key);

/// Writes the file aside and renames it into place, making its folder first, so a game
/// starting meanwhile never reads half a file. False when it could not be written.
bool WriteCacheFile(const std::string& path, const CacheFileKind& kind, std::uint64_t key,
                    std::string_view payload);

/// A payload built from plain values in the machine's own byte order.
class CacheWriter {
public:
    template <class T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void PutText(std::string_view text) {
        Put(static_cast<std::uint64_t>(text.size()));
        bytes_.append(text);
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

/// Reads back what a CacheWriter put; every read fails once one has run past the end.
class CacheReader {
public:
    explicit CacheReader(std::string_view bytes) : rest_(bytes) {}
    template <class T>
    bool Get(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (rest_.size() < sizeof value)
            return Fail();
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return true;
    }
    /// A count of items of `item_size` bytes each, no more than the bytes left could hold.
    bool GetCount(std::uint64_t& count, size_t item_size) {
        return Get(count) && (count <= rest_.size() / (item_size ? item_size : 1) || Fail());
    }
    bool GetText(std::string& text) {
        std::uint64_t size = 0;
        if (!GetCount(size, 1))
            return false;
        text.assign(rest_.substr(0, size));
        rest_.remove_prefix(size);
        return true;
    }
    /// Every byte read and nothing failed.
    bool done() const { return ok_ && rest_.empty(); }

private:
    bool Fail() {
        ok_ = false;
        rest_ = {};
        return false;
    }
    std::string_view rest_;
    bool ok_ = true;
};

/// A key over values and byte runs, each run's length added after it so two inputs that only
/// split differently never sum alike.
class CacheKey {
public:
    explicit CacheKey(const CacheFileKind& kind) {
        Add(kind.magic, sizeof kind.magic);
        AddValue(kind.format);
    }
    void Add(const void* data, size_t size) {
        sum_.AddBytes(data, size);
        sum_.AddWord(size);
    }
    template <class T>
    void AddValue(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Add(&value, sizeof value);
    }
    std::uint64_t value() const { return sum_.value(); }

private:
    Checksum sum_;
};

}  // namespace engine
