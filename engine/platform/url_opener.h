#pragma once
// Hands an address (a store page, a "mailto:" link) to something that opens it.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Whether `address` may be handed to an opener: an http, https or mailto address made only of
/// characters a URL may hold (no blanks, no control characters; others must be %-escaped).
bool IsOpenableAddress(std::string_view address);

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// Starts opening a checked address; false when it could not be started.
    virtual bool Open(const std::string& address) = 0;
};

/// The headless twin: remembers the addresses instead of opening them.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool Open(const std::string& address) override {
        opened_.push_back(address);
        return true;
    }
    /// Every address opened so far, oldest first.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

}  // namespace engine
