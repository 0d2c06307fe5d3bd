/*
 * Turns the collector's flight flag into a timed, graded and paid jump. While airTimersStartNow is
 * set, Update adds up frame time; the first frame after it clears judges the flight once. A graded
 * landing fills the pop-up and starts a routine that pays about 1.2 seconds later, so payouts of
 * quick successive jumps can overlap.
 */
#include "hud/zel_cam_3d_air.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "economy/stored_keys.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/platform/key_value_store.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "hud/data_collector.h"

namespace hud {
using engine::Show;

ZelCam_3d_Air::JumpGrade ZelCam_3d_Air::Grade(float t) {
    if (t < 0.5f)
        return {};
    // Upper bounds are exclusive: 0.5 s earns 50, while exactly 1 s already earns 100.
    if (t < 1)
        return {"GOOD JUMP!", "+50$", 50};
    if (t < 2)
        return {"AMAZING JUMP!", "+100$", 100};
    if (t < 3)
        return {"INCREDIBLE JUMP!", "+200$", 200};
    return {"EXTREME JUMP!", "+300$", 300};
}

std::string ZelCam_3d_Air::AirTimeText(float seconds) {
    // Rounding to whole tenths first lets the carry reach the seconds: 1.96 becomes 20 tenths and
    // shows "2s", while 2.54 becomes 25 and shows "2.5s".
    const long tenths = std::lround(static_cast<double>(seconds) * 10);
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text + "s";
}

void ZelCam_3d_Air::Start() {
    engine::Log::Info("this" + game_object().name);
    Show(airUI, false);
    Show(airTimeRewardObj, false);
    if (!theDC)
        theDC = DataCollector::_instance;
}

void ZelCam_3d_Air::Update() {
    const DataCollector* dc = theDC.get();
    if (!dc)
        return;
    if (dc->airTimersStartNow) {
        Show(airUI, true);
        // A new flight cuts the last pop-up short; its payout still follows.
        Show(airTimeRewardObj, false);
        airTime += world().time().delta();
        if (airText)
            airText->text = AirTimeText(airTime);
        startedAirTime = true;
        return;
    }
    Show(airUI, false);
    if (!startedAirTime)
        return;
    // Read once, on the first frame after the flag clears, so the collector must have set the
    // result by then.
    if (dc->jumpedSuccessfuly) {
        const JumpGrade grade = Grade(airTime);
        if (grade.amount > 0)
            GiveRewards(grade);
    } else {
        engine::Log::Info("<color=yellow>JUMP UNSUCCESSFUL!</color>");
    }
    airTime = 0;
    // Cleared after failed landings too; otherwise every later frame on the ground would judge
    // again.
    startedAirTime = false;
}

void ZelCam_3d_Air::GiveRewards(const JumpGrade& grade) {
    Show(airTimeRewardObj, true);
    PlayRewardState("Rewards_Drift_Entry");
    if (complimentTxt)
        complimentTxt->text = grade.text;
    if (moneyTxt)
        moneyTxt->text = grade.amountText;
    amtToAdd = grade.amount;
    // The amount travels with its own payout: a second jump landing before this one has paid
    // must not change what this one pays.
    StartRoutine(TurnRewardsOffAfter(grade.amount));
}

engine::Routine ZelCam_3d_Air::TurnRewardsOffAfter(int32_t amount) {
    co_await engine::WaitSeconds(1);
    PlayRewardState("Rewards_Drift_Exit");
    co_await engine::WaitSeconds(0.2f);
    Show(airTimeRewardObj, false);
    if (engine::KeyValueStore* kv = world().Get<engine::KeyValueStore>()) {
        // The balance is read at payout time, so overlapping payouts add up. The 64-bit sum is
        // capped: 2147483600 plus 100 stores 2147483647 instead of overflowing.
        const int64_t total = int64_t{kv->GetInt(economy::keys::kMoney)} + amount;
        kv->SetInt(economy::keys::kMoney, static_cast<int32_t>(std::min<int64_t>(
                                              total, std::numeric_limits<int32_t>::max())));
    }
    engine::Log::Info("Added " + std::to_string(amount) + "$ for jump!");
}

void ZelCam_3d_Air::PlayRewardState(std::string_view state) {
    // A new flight may have hidden the pop-up before its exit state is due, so an inactive
    // animator is skipped.
    if (airTimeRewardAnimator && airTimeRewardAnimator->game_object().active_in_hierarchy())
        airTimeRewardAnimator->Play(state);
}

void ZelCam_3d_Air::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(theDC);
    remap.Apply(airUI);
    remap.Apply(airText);
    remap.Apply(airTimeRewardObj);
    remap.Apply(airTimeRewardAnimator);
    remap.Apply(complimentTxt);
    remap.Apply(moneyTxt);
}

}  // namespace hud
