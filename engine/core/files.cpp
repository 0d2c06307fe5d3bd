/*
 * Disk access for whole files, using standard streams to read and plain POSIX calls to write,
 * where each step must be checked and ordered. Read, Write and CreateFolders log the reason when
 * they fail, while Exists and JoinInside answer quietly. Nothing is kept between calls except a
 * counter in Write that keeps temporary names apart.
 */
#include "engine/core/files.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace engine::files {
namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::optional<std::string> Read(const std::string& path) {
    // Cleared so the message below cannot show an error left by some earlier call.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    if (!in || fs::is_directory(path, ec)) {
        Log::Error("Cannot read " + path + ": " + (errno ? strerror(errno) : "not a file"));
        return std::nullopt;
    }
    std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        Log::Error("Cannot read " + path + ": read error");
        return std::nullopt;
    }
    return contents;
}

bool Write(const std::string& path, std::string_view contents) {
    // The process id separates running games and the counter separates calls within one, so two
    // writers of the same path never share a temporary file. It sits beside the target because
    // rename cannot cross file systems.
    static std::atomic<int> counter{0};
    const fs::path target(path);
    const std::string temp =
        path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    auto fail = [&](const char* step) {
        Log::Error("Cannot write " + path + " (" + step + "): " + strerror(errno));
        // Comes after the log line, since unlink may change errno.
        unlink(temp.c_str());
        return false;
    };
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail("create");
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // close may overwrite errno, and the message needs the cause of the failed write.
            int saved = errno;
            close(fd);
            errno = saved;
            return fail("write");
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        p += n;
        left -= static_cast<size_t>(n);
    }
    // On disk before the rename, so the new name never points at a half-written file.
    if (fsync(fd) != 0) {
        int saved = errno;
        close(fd);
        errno = saved;
        return fail("sync");
    }
    if (close(fd) != 0)
        return fail("close");
    if (rename(temp.c_str(), path.c_str()) != 0)
        return fail("rename");
    const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    int dir = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // Makes the rename itself durable. Its result is ignored because the new file is already
        // in place.
        fsync(dir);
        close(dir);
    }
    return true;
}

bool CreateFolders(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    std::error_code ignored;
    // The folder's presence decides, not ec, so one that already existed counts as success.
    if (fs::is_directory(path, ignored))
        return true;
    Log::Error("Cannot create folder " + path + ": " + (ec ? ec.message() : "not a folder"));
    return false;
}

std::optional<std::string> JoinInside(const std::string& folder, std::string_view name) {
    // Joining an absolute path would discard `folder` altogether, and a NUL would cut the name
    // short in C calls.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    const fs::path relative(name);
    // Whole components are compared, so "a..b" passes and "a/../b" is refused.
    for (const auto& part : relative)
        if (part == "..")
            return std::nullopt;
    return (fs::path(folder) / relative).string();
}

}  // namespace engine::files
