#pragma once
// The advert network the game uses: our own house adverts, built from the game's content and
// never fetched from anywhere. A rewarded video is a 6 s bike showcase, an interstitial a 3 s
// one; both can be closed early. How they answer (always available, never available, failing
// when shown) is a setting, so every path of the callers can be seen and tested.

#include <set>
#include <string>

#include "engine/advert_service.h"
#include "engine/handle.h"
#include "services/service_settings.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace content {

class HouseAdverts final : public engine::AdvertService {
public:
    static constexpr float kRewardedSeconds = 6;
    static constexpr float kInterstitialSeconds = 3;

    /// `settings` gives the fill and the interstitial credentials.
    HouseAdverts(engine::World& world, const services::ServiceSettings& settings);

    bool IsInitialized() const override { return initialized_; }
    void Initialize(std::string_view game_id, bool test_mode) override;
    bool IsReady(std::string_view placement) const override;
    void Show(std::string_view placement,
              std::function<void(engine::ShowResult)> on_result) override;

    void SetAutoCache(bool on) override { auto_cache_ = on; }
    bool CacheInterstitial(std::string_view location, std::string& error) override;
    bool HasInterstitial(std::string_view location) const override;
    bool ShowInterstitial(std::string_view location, std::function<void()> on_closed,
                          std::string& error) override;

    /// An advert is on screen now.
    bool showing() const { return static_cast<bool>(showing_); }

private:
    /// Puts a showcase on screen above everything and keeps it across scene loads.
    void Present(float seconds, bool rewarded, bool fails,
                 std::function<void(engine::ShowResult)> on_end);

    engine::World& world_;
    services::AdvertFill fill_;
    std::string app_id_, app_signature_;
    bool initialized_ = false;
    bool auto_cache_ = false;
    std::set<std::string, std::less<>> cached_;
    engine::Ref<engine::GameObject> showing_;
    int next_bike_ = 0;
};

}  // namespace content
