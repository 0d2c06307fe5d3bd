/*
 * Lays out the garage screen and wires its two buttons. Free ride sets the game mode and loads the
 * riding scene; the video button goes through a GarageVideoReward, which needs the advert
 * component created earlier in the same function.
 */
#include "content/garage_scene.h"

#include "content/garage_video_reward.h"
#include "content/scenes.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"
#include "engine/world.h"
#include "races/inter_level_info.h"
#include "services/interstitial_ads.h"
#include "services/rewarded_ads.h"
#include "services/service_settings.h"

namespace content {

using engine::ui::RectPlacement;

void BuildGarageScene(engine::World& world) {
    // Stands in when the world has no settings object. The reference below may point at this
    // local, so it must not be kept or captured past this function.
    const services::ServiceSettings defaults;
    const auto* found = world.Get<services::ServiceSettings>();
    const services::ServiceSettings& settings = found ? *found : defaults;

    engine::ui::Canvas& canvas = engine::ui::CreateCanvas(world, "Garage");
    engine::GameObject& screen = canvas.game_object();
    engine::ui::CreateImage(screen, "Backdrop", RectPlacement::Fill(), {0.1f, 0.11f, 0.13f, 1});
    engine::ui::CreateText(screen, "Title", RectPlacement::At({0.5f, 0}, {0, 100}, {1400, 150}),
                           "<b>GARAGE</b>", 110, {1, 0.8f, 0.15f, 1});

    auto& ads = screen.AddComponent<services::Rewarded_Ads>();
    ads.gameID = settings.gameID;
    ads.testMode = settings.testMode;
    auto& notice = engine::ui::CreateImage(screen, "NoAdsUI",
                                           RectPlacement::At({0.5f, 1}, {0, -60}, {900, 100}),
                                           {0.5f, 0.1f, 0.1f, 0.9f});
    engine::ui::CreateText(notice.game_object(), "Text", RectPlacement::Fill(10),
                           "No video available right now", 40);
    ads.noAdsUI = &notice.game_object();

    auto& ride = engine::ui::CreateButton(screen, "FreeRide",
                                          RectPlacement::At({0.5f, 0.5f}, {0, -40}, {520, 130}),
                                          "FREE RIDE", {0.2f, 0.65f, 0.3f, 1});
    // The advert and level-info instances are looked up at click time and may be absent; the ride
    // still loads. The mode is set before the load is requested. The captured world must outlive
    // the button.
    ride.on_click.Add([&world] {
        if (auto& ads = services::Interstitial_Ads::adsInstance)
            ads->ShowAds();
        if (auto& info = races::InterLevelInfo::instance)
            info->gameMode = races::gameModes::freeRoam;
        world.LoadScene(kRidingScene);
    });
    auto& video = engine::ui::CreateButton(screen, "WatchVideo",
                                           RectPlacement::At({0.5f, 0.5f}, {0, 130}, {520, 110}),
                                           "Watch a video", {0.2f, 0.45f, 0.8f, 1});
    auto& reward = video.game_object().AddComponent<GarageVideoReward>();
    reward.ads = &ads;
    reward.label = &engine::ui::CreateText(
        screen, "Rewards", RectPlacement::At({0.5f, 0.5f}, {0, 230}, {900, 60}), "", 36);
    // Bound by name: the string must match one that GarageVideoReward::CallOperation accepts.
    video.AddOperation(reward, "WatchVideo");
}

}  // namespace content
