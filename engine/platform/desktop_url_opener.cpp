/*
 * Starts a separate program for each accepted address and keeps its process id until the child has
 * been collected. Open first collects children that have finished, then checks the address, then
 * spawns; a refused address or a failed spawn adds no id. The destructor collects only what has
 * already ended and does not wait, so WaitAll must run first where the children have to be
 * finished.
 */
#include "engine/platform/desktop_url_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>

#include <algorithm>

#include "engine/core/log.h"

extern char** environ;

namespace engine {

DesktopUrlOpener::DesktopUrlOpener(std::string program) : program_(std::move(program)) {}

DesktopUrlOpener::~DesktopUrlOpener() {
    ReapFinished();
}

bool DesktopUrlOpener::Open(const std::string& address) {
    ReapFinished();
    if (!IsOpenableAddress(address)) {
        Log::Error("Refused to open an address that is not a plain http, https or mailto URL");
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attr, &signals);
    // The mask was copied into the attributes while the set was still empty, so the child starts
    // with nothing blocked; only afterwards does SIGPIPE join the set of signals put back to their
    // default action.
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &signals);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The address is one argv entry; nothing parses it on the way.
    char* argv[] = {program_.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program_.c_str(), &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Error("Cannot start " + program_ + " to open " + address + ": " + strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

void DesktopUrlOpener::ReapFinished() {
    // With WNOHANG, waitpid gives 0 only while the child still runs; its pid once collected, or -1
    // on an error, drops the entry.
    std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void DesktopUrlOpener::WaitAll() {
    for (pid_t pid : children_) waitpid(pid, nullptr, 0);
    children_.clear();
}

}  // namespace engine
