/*
 * Answers advert requests from the configured fill and builds each advert as a canvas with a
 * HouseAdvertShowcase on it. Rewarded videos go straight from Show to Present, while interstitials
 * must first be cached for their location and use up that entry when shown. Both kinds share
 * showing_, which refuses a second advert while one is up. The outcome travels back through the
 * showcase's on_end callback.
 */
#include "content/house_adverts.h"

#include "content/bike_poster.h"
#include "content/house_advert_showcase.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"

namespace content {
namespace {

using engine::Color;
using engine::ui::RectPlacement;

// Above every scene canvas.
constexpr int kAdvertSortOrder = 1000;

}  // namespace

HouseAdverts::HouseAdverts(engine::World& world, const services::ServiceSettings& settings)
    : world_(world),
      fill_(settings.adverts),
      app_id_(settings.interstitialAppId),
      app_signature_(settings.interstitialAppSignature) {}

void HouseAdverts::Initialize(std::string_view game_id, bool test_mode) {
    initialized_ = true;
    engine::Log::Info("House adverts for game " + std::string(game_id) +
                      (test_mode ? " in test mode" : "") + ": " +
                      std::string(services::AdvertFillName(fill_)));
}

// The placement plays no part. With kFail this still answers true, so a caller meets the failure
// only after Show.
bool HouseAdverts::IsReady(std::string_view) const {
    return initialized_ && fill_ != services::AdvertFill::kNone && !showing();
}

// Every refusal, whether from kFail, kNone, a missing Initialize or an advert already up, goes
// through Present as a failing showcase, so on_result is not called from inside this call.
void HouseAdverts::Show(std::string_view, std::function<void(engine::ShowResult)> on_result) {
    // A failure still arrives in a later frame, as a network's answer would.
    bool fails = fill_ == services::AdvertFill::kFail || !IsReady({});
    Present(kRewardedSeconds, true, fails, std::move(on_result));
}

// Works without Initialize. The credentials are checked before the fill, and kFail still caches,
// so that its failure appears in ShowInterstitial. Caching a location twice leaves one entry, good
// for one showing.
bool HouseAdverts::CacheInterstitial(std::string_view location, std::string& error) {
    if (app_id_.empty() || app_signature_.empty()) {
        error = "the interstitial network has no app credentials";
        return false;
    }
    if (fill_ == services::AdvertFill::kNone) {
        error = "no interstitial available for " + std::string(location);
        return false;
    }
    cached_.emplace(location);
    return true;
}

bool HouseAdverts::HasInterstitial(std::string_view location) const {
    return cached_.contains(location);
}

bool HouseAdverts::ShowInterstitial(std::string_view location, std::function<void()> on_closed,
                                    std::string& error) {
    auto it = cached_.find(location);
    if (it == cached_.end()) {
        error = "no interstitial cached for " + std::string(location);
        return false;
    }
    // The entry is spent before the checks below, so a failed attempt also needs a new
    // CacheInterstitial before the next try.
    cached_.erase(it);
    // Unlike Show, a failure here is reported at once through the return value and error, and
    // on_closed is not called.
    if (fill_ == services::AdvertFill::kFail || showing()) {
        error = "the interstitial for " + std::string(location) + " could not be shown";
        return false;
    }
    // The callback runs after this call has returned, so it owns a copy of the location instead of
    // the caller's view. It also holds this, so the service must outlive the advert. Finished and
    // skipped both count as closed.
    Present(kInterstitialSeconds, false, false,
            [this, where = std::string(location),
             on_closed = std::move(on_closed)](engine::ShowResult) {
                std::string ignored;
                // Caching again comes before on_closed, so a caller that asks HasInterstitial
                // there already sees the new entry. The flag is read at closing time, not when the
                // advert was shown.
                if (auto_cache_)
                    CacheInterstitial(where, ignored);
                if (on_closed)
                    on_closed();
            });
    return true;
}

void HouseAdverts::Present(float seconds, bool rewarded, bool fails,
                           std::function<void(engine::ShowResult)> on_end) {
    engine::World::BuildBatch batch(world_);
    engine::ui::Canvas& canvas = engine::ui::CreateCanvas(world_, "HouseAdvert", kAdvertSortOrder);
    engine::GameObject& root = canvas.game_object();
    world_.DontDestroyOnLoad(root);
    auto& showcase = root.AddComponent<HouseAdvertShowcase>();
    showcase.duration = seconds;
    showcase.fails = fails;
    showcase.rewarded = rewarded;
    showcase.on_end = std::move(on_end);
    // Set before the early return, so a failing advert is tracked too. No method here resets it:
    // showing() relies on the reference turning empty once the showcase has destroyed this object.
    showing_ = &root;
    // The bike and the countdown stay empty on this path. The showcase allows for that by ending
    // in Update before it reaches Animate.
    if (fails)
        return;

    // The backdrop takes every pointer, so nothing under the advert can be touched.
    engine::ui::CreateImage(root, "Backdrop", RectPlacement::Fill(), {0.05f, 0.07f, 0.12f, 1});
    engine::ui::CreateImage(root, "Road", {{0, 0.72f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
                            {0.16f, 0.17f, 0.2f, 1});
    // Anchored at 0.72, where the road begins; move both together.
    engine::ui::CreateImage(root, "Kerb", {{0, 0.72f}, {1, 0.72f}, {0.5f, 0.5f}, {0, 0}, {0, 10}},
                            {0.95f, 0.75f, 0.1f, 1});
    engine::ui::CreateText(root, "Title", RectPlacement::At({0.5f, 0}, {0, 70}, {1400, 140}),
                           "<b>WHEELIE</b>", 110, {1, 0.8f, 0.15f, 1});
    engine::ui::CreateText(root, "Tagline", RectPlacement::At({0.5f, 0}, {0, 215}, {1400, 70}),
                           "Five bikes. One city. Every jump pays.", 46);
    engine::ui::CreateText(root, "Label", RectPlacement::At({0, 0}, {30, 30}, {400, 50}),
                           "HOUSE AD", 30, {0.7f, 0.72f, 0.78f, 1},
                           engine::ui::TextAnchor::kMiddleLeft);
    // A different bike each time, so repeated adverts show the whole garage.
    showcase.bike = CreateBikePoster(
        root, "Bike", RectPlacement::At({0.5f, 0.5f}, {-220, 142}, {800, 440}), next_bike_++ % 5);
    showcase.bike.root->transform().SetLocalScale({0.8f, 0.8f, 1});
    auto& countdown =
        engine::ui::CreateText(root, "Countdown", RectPlacement::At({1, 0}, {-170, 30}, {360, 60}),
                               "", 40, Color::White(), engine::ui::TextAnchor::kMiddleRight);
    showcase.countdown = &countdown;
    auto& close =
        engine::ui::CreateButton(root, "Close", RectPlacement::At({1, 0}, {-30, 25}, {100, 70}),
                                 "X", {0.85f, 0.2f, 0.2f, 1});
    // The name must match the one HouseAdvertShowcase::CallOperation compares with, or the button
    // does nothing.
    close.AddOperation(showcase, "Close");
}

}  // namespace content
