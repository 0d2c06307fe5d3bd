/*
 * Stores a payload behind a fixed header and gives it back only if the header and checksum still
 * match. Reading loads the whole file, then checks it, and reports each failure as an empty
 * result. Writing fills a temporary file beside the target and renames it.
 */
#include "engine/core/cache_file.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Written as raw memory in the machine's byte order. The unused word keeps the 64-bit fields
// aligned without hidden padding, 40 bytes in all.
struct Header {
    char magic[8];
    std::uint32_t format;
    std::uint32_t unused;
    std::uint64_t key;
    std::uint64_t payload_size;
    std::uint64_t payload_checksum;
};

std::uint64_t SumOf(std::string_view payload) {
    Checksum sum;
    sum.AddBytes(payload.data(), payload.size());
    sum.AddWord(payload.size());
    return sum.value();
}

}  // namespace

std::string CacheFilePath(const std::string& folder, std::uint64_t key,
                          std::string_view extension) {
    // Sixteen digits and the terminator need 17 bytes.
    char name[20];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(key));
    return (std::filesystem::path(folder) / (name + std::string(extension))).string();
}

std::optional<std::string> ReadCacheFile(const std::string& path, const CacheFileKind& kind,
                                         std::uint64_t key) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    // A failed tellg gives -1, which the size test below also turns away.
    const std::streamoff length = in.tellg();
    if (length < static_cast<std::streamoff>(sizeof(Header)))
        return std::nullopt;
    std::string bytes(static_cast<size_t>(length), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), length))
        return std::nullopt;
    Header h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    bytes.erase(0, sizeof h);
    // The size is compared before the checksum, so a truncated file is refused without summing it.
    if (std::memcmp(h.magic, kind.magic, sizeof h.magic) != 0 || h.format != kind.format ||
        h.key != key || h.payload_size != bytes.size() || h.payload_checksum != SumOf(bytes))
        return std::nullopt;
    return bytes;
}

bool WriteCacheFile(const std::string& path, const CacheFileKind& kind, std::uint64_t key,
                    std::string_view payload) {
    Header h{};
    std::memcpy(h.magic, kind.magic, sizeof h.magic);
    h.format = kind.format;
    h.key = key;
    h.payload_size = payload.size();
    h.payload_checksum = SumOf(payload);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The process id keeps two processes from writing the same temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    bool written = false;
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
        // Flushing first brings out write errors still held in the buffer, such as a full disk.
        written = static_cast<bool>(out.flush());
    }
    if (written && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    std::filesystem::remove(temp, ec);
    return false;
}

}  // namespace engine
