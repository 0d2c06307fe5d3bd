/*
 * Builds two panels under the given UI object, one for the running flight time and one for the
 * landing reward, and hands their widgets to a new hud::ZelCam_3d_Air. The texts start empty, and
 * the component holds the references needed to fill them. The caller gets a reference to the
 * component, which stays on its object in the world.
 */
#include "content/air_time_hud.h"

#include "content/procedural_clips.h"
#include "engine/animation/animator.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"
#include "hud/zel_cam_3d_air.h"

namespace content {

using engine::ui::RectPlacement;

hud::ZelCam_3d_Air& BuildAirTimeHud(engine::World& world, engine::GameObject& game_ui) {
    constexpr engine::Color kBack{0.05f, 0.07f, 0.1f, 0.82f};
    constexpr engine::Color kGold{1.0f, 0.78f, 0.2f, 1};
    // Sits on an object of its own, apart from both panels, so it does not depend on either being
    // shown.
    auto& air = world.CreateObject("AirTime").AddComponent<hud::ZelCam_3d_Air>();

    // The running flight time, under the race information at the top.
    auto& air_back = engine::ui::CreateImage(
        game_ui, "AirTimeUI", RectPlacement::At({0.5f, 0}, {0, 350}, {360, 80}), kBack);
    air.airUI = air_back.game_object();
    air.airText = &engine::ui::CreateText(air_back.game_object(), "AirText", RectPlacement::Fill(),
                                          "", 56, engine::Color::White());

    // The grade and amount of a landed jump, popping in and out.
    auto& reward = engine::ui::CreateImage(
        game_ui, "AirTimeReward", RectPlacement::At({0.5f, 0}, {0, 470}, {640, 170}), kBack);
    air.airTimeRewardObj = reward.game_object();
    air.complimentTxt =
        &engine::ui::CreateText(reward.game_object(), "Compliment",
                                RectPlacement::At({0.5f, 0}, {0, 50}, {620, 80}), "", 58, kGold);
    air.moneyTxt = &engine::ui::CreateText(reward.game_object(), "Money",
                                           RectPlacement::At({0.5f, 0}, {0, 125}, {620, 60}), "",
                                           46, engine::Color::White());
    // Added to the same object as airTimeRewardObj, so the entry and exit clips play on the whole
    // reward panel.
    air.airTimeRewardAnimator = &reward.game_object().AddComponent<engine::Animator>(
        clips::PromptController({"Rewards_Drift_Entry"}, {"Rewards_Drift_Exit"}));
    return air;
}

}  // namespace content
