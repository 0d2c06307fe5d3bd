/*
 * Steps a countdown by named operations and stretches the flags each frame. OnEnable restores the
 * starting state, so the panel can be reused by enabling it again.
 */
#include "hud/race_start_effect.h"

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"

namespace hud {

void Race_Start_Effect::OnEnable() {
    cd = kStartCount;
    if (countDownTxt) {
        countDownTxt->text = std::to_string(cd);
        countDownTxt->game_object().SetActive(false);
    }
    for (auto& flag : {flag1, flag2}) {
        if (!flag)
            continue;
        flag->SetActive(false);
        // Update stretches the height, so a new countdown has to start from unit scale.
        flag->transform().SetLocalScale({1, 1, 1});
    }
}

void Race_Start_Effect::IncreaseText() {
    if (countDownTxt)
        countDownTxt->game_object().SetActive(true);
    // Counting down from 4, the first three calls show 3, 2 and 1. The fourth reaches 0 and shows
    // "GO!" with the flags, as would any further call.
    --cd;
    if (cd > 0) {
        if (countDownTxt)
            countDownTxt->text = std::to_string(cd);
        return;
    }
    if (countDownTxt)
        countDownTxt->text = "GO!";
    for (auto& flag : {flag1, flag2})
        if (flag)
            flag->SetActive(true);
}

void Race_Start_Effect::HideText() {
    if (countDownTxt)
        countDownTxt->game_object().SetActive(false);
}

void Race_Start_Effect::Update() {
    const float grow = kFlagGrowth * world().time().delta();
    // Hidden flags are skipped, so growth starts only once "GO!" has activated them.
    for (auto& flag : {flag1, flag2})
        if (flag && flag->active_self()) {
            engine::Vec3 s = flag->transform().local_scale();
            s.y += grow;
            flag->transform().SetLocalScale(s);
        }
}

bool Race_Start_Effect::CallOperation(std::string_view name) {
    if (name == "IncreaseText")
        IncreaseText();
    else if (name == "HideText")
        HideText();
    else
        return false;
    return true;
}

}  // namespace hud
