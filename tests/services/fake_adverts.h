/*
 * Calls from the code under test change only plain fields here, which the test reads and sets
 * directly. A video's callback waits in `pending` and an interstitial's in `on_closed`; neither
 * runs until the test calls it. The two kinds of advert share no state.
 */
#pragma once
// An advert network under the test's control: whether a video is ready, and the result it is
// handed when the test ends the video.

#include <functional>
#include <set>
#include <string>

#include "engine/advert_service.h"

struct FakeAdverts final : engine::AdvertService {
    bool initialized = false;
    std::string game_id;
    bool test_mode = false;
    int initializations = 0;
    bool ready = true;
    std::function<void(engine::ShowResult)> pending;
    int shows = 0;

    bool auto_cache = false;
    bool refuse_cache = false;
    bool refuse_show = false;
    std::set<std::string, std::less<>> cached;
    std::function<void()> on_closed;
    int interstitials_shown = 0;

    bool IsInitialized() const override { return initialized; }
    void Initialize(std::string_view id, bool test) override {
        initialized = true;
        game_id = id;
        test_mode = test;
        ++initializations;
    }
    bool IsReady(std::string_view placement) const override {
        return ready && placement == "rewardedVideo";
    }
    // Does not look at `ready`. A second call before End() replaces the first callback.
    void Show(std::string_view, std::function<void(engine::ShowResult)> on_result) override {
        ++shows;
        pending = std::move(on_result);
    }
    /// Ends the video being shown with `result`.
    void End(engine::ShowResult result) {
        // The callback is taken out and `pending` emptied before the call, so a callback that
        // starts another video keeps its new entry, and a second End() does nothing.
        auto fn = std::move(pending);
        pending = nullptr;
        if (fn)
            fn(result);
    }

    void SetAutoCache(bool on) override { auto_cache = on; }
    bool CacheInterstitial(std::string_view location, std::string& error) override {
        if (refuse_cache) {
            error = "no fill";
            return false;
        }
        cached.emplace(location);
        return true;
    }
    bool HasInterstitial(std::string_view location) const override {
        return cached.contains(location);
    }
    bool ShowInterstitial(std::string_view location, std::function<void()> closed,
                          std::string& error) override {
        if (refuse_show) {
            error = "cannot show";
            return false;
        }
        // Showing uses up the cached entry, so the next one has to be cached again. An uncached
        // location is not refused.
        cached.erase(std::string(location));
        on_closed = std::move(closed);
        ++interstitials_shown;
        return true;
    }
};
