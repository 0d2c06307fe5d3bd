/*
 * Stores a clip as a fixed header followed by raw 16-bit samples, and hands it back only when
 * every check agrees. Saving computes the checksum first, writes header and samples to a temporary
 * file, then renames that over the target. Loading checks the magic and version, then the file's
 * size, and last the checksum, which needs the samples in memory.
 */
#include "content/sounds/clip_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/checksum.h"

namespace content {
namespace {

// The file: this header, then the interleaved samples, both in the machine's own byte order (a
// file from another machine fails the version or the checksum).
struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t channels;
    std::uint32_t sample_rate;
    // Fills the gap after three 32-bit fields, so sample_count starts at offset 24, a multiple of
    // 8.
    std::uint32_t zero;
    std::uint64_t sample_count;
    /// Over the fields above and the samples.
    std::uint64_t checksum;
};
// The struct goes to disk byte for byte: 8 + 4 * 4 + 2 * 8 = 40 leaves no room for padding.
static_assert(sizeof(Header) == 40);

constexpr char kMagic[8] = {'W', 'H', 'L', 'C', 'L', 'I', 'P', '\n'};

// The sample count enters through the seed; version and channels share one word, version in the
// high half.
std::uint64_t Checksum(const Header& h, const std::int16_t* samples) {
    engine::Checksum sum(h.sample_count * engine::Checksum::kSeed);
    sum.AddWord((std::uint64_t{h.version} << 32) | h.channels);
    sum.AddWord(h.sample_rate);
    sum.AddBytes(samples, h.sample_count * sizeof(std::int16_t));
    return sum.value();
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // May take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        // Zero is the end of the file, so a file that ends early fails here.
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Plain descriptors rather than streams: clips are saved and loaded on worker threads, which
// may still run while the process exits.
class File {
public:
    explicit File(int fd) : fd_(fd) {}
    ~File() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        // Cleared before closing, so the destructor does not close the descriptor a second time.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::atomic<unsigned> next_temp{0};

}  // namespace

bool SaveCachedClip(const std::string& path, const engine::AudioClip& clip, std::uint32_t version) {
    if (!clip.ready())
        return false;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = version;
    h.channels = static_cast<std::uint32_t>(clip.channels());
    h.sample_rate = static_cast<std::uint32_t>(clip.sample_rate());
    h.sample_count = clip.samples().size();
    h.checksum = Checksum(h, clip.samples().data());

    // The process id keeps two runs apart and the counter two threads of one run, as in
    // "x.tmp1234-0". It stays in the target's folder because rename cannot cross file systems.
    const std::string temp =
        path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(next_temp++);
    File file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.fd() < 0)
        return false;
    const bool written =
        WriteAll(file.fd(), &h, sizeof h) &&
        WriteAll(file.fd(), clip.samples().data(), clip.samples().size() * sizeof(std::int16_t));
    // Close comes first in the test, so the file is closed even after a failed write, and an error
    // reported only at closing also stops the rename.
    if (!file.Close() || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::shared_ptr<const engine::AudioClip> LoadCachedClip(const std::string& path, std::string name,
                                                        std::uint32_t version) {
    File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0)
        return nullptr;
    Header h{};
    if (!ReadAll(file.fd(), &h, sizeof h))
        return nullptr;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != version)
        return nullptr;
    // The size must match exactly: a file cut short, or with anything after the samples, is
    // not one this code wrote whole.
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // For 1000 samples only 2040 bytes pass: 2041 still divides to 1000, and the remainder test
    // turns it away. This comes before the allocation, so a damaged count cannot ask for more
    // memory than the file's own size.
    if (size < sizeof h || (size - sizeof h) / sizeof(std::int16_t) != h.sample_count ||
        (size - sizeof h) % sizeof(std::int16_t) != 0)
        return nullptr;
    std::vector<std::int16_t> samples(h.sample_count);
    if (!ReadAll(file.fd(), samples.data(), samples.size() * sizeof(std::int16_t)))
        return nullptr;
    if (Checksum(h, samples.data()) != h.checksum)
        return nullptr;
    return engine::AudioClip::Create(std::move(name), static_cast<int>(h.channels),
                                     static_cast<int>(h.sample_rate), std::move(samples));
}

}  // namespace content
