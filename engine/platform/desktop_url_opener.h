#pragma once
// Opens addresses with the desktop's opener program, started directly with the address as its
// one argument: no shell ever sees the text.

#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/platform/url_opener.h"

namespace engine {

class DesktopUrlOpener final : public UrlOpener {
public:
    /// `program` is looked up in PATH unless it holds a '/'.
    explicit DesktopUrlOpener(std::string program = "xdg-open");
    ~DesktopUrlOpener() override;
    DesktopUrlOpener(const DesktopUrlOpener&) = delete;
    DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

    /// Refuses (false, error line) an address IsOpenableAddress rejects; does not wait.
    bool Open(const std::string& address) override;
    /// Waits for every opener started so far to finish; for tests and shut-down.
    void WaitAll();

private:
    void ReapFinished();

    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace engine
