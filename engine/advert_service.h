#pragma once
// What the game asks of an advert network: rewarded videos that report how far they were
// watched, and full-screen interstitials that are cached before they can be shown.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// How a rewarded video ended.
enum class ShowResult { kFinished, kSkipped, kFailed };

class AdvertService {
public:
    virtual ~AdvertService() = default;

    // --- Rewarded videos ---
    virtual bool IsInitialized() const = 0;
    virtual void Initialize(std::string_view game_id, bool test_mode) = 0;
    /// A video can be shown for `placement` now.
    virtual bool IsReady(std::string_view placement) const = 0;
    /// Shows a video; `on_result` is called once, in a later frame, when it has ended.
    virtual void Show(std::string_view placement, std::function<void(ShowResult)> on_result) = 0;

    // --- Interstitials ---
    /// Caches again on its own after each interstitial shown.
    virtual void SetAutoCache(bool on) = 0;
    /// Requests one for `location`; false with `error` when the request was refused.
    virtual bool CacheInterstitial(std::string_view location, std::string& error) = 0;
    virtual bool HasInterstitial(std::string_view location) const = 0;
    /// Shows the cached one and calls `on_closed` in a later frame when it has gone; false with
    /// `error` (and no call) when it could not be shown.
    virtual bool ShowInterstitial(std::string_view location, std::function<void()> on_closed,
                                  std::string& error) = 0;
};

}  // namespace engine
