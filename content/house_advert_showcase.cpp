/*
 * Runs one advert from a per-frame clock: Update adds real time, lets Animate pose the bike, and
 * calls End once the duration is reached. Close leads to End as well, and ended_ lets only the
 * first of them report. Start has to run before the first Animate, because the bike's roll is
 * measured from the home position it records.
 */
#include "content/house_advert_showcase.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace content {
namespace {

float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

void HouseAdvertShowcase::Start() {
    if (!bike.root)
        return;
    if (auto* rect = bike.root->GetComponent<engine::ui::RectTransform>())
        home_x_ = rect->anchored_position.x;
}

void HouseAdvertShowcase::Update() {
    if (ended_)
        return;
    if (fails) {
        End(engine::ShowResult::kFailed);
        return;
    }
    elapsed_ += world().time().unscaled_delta();
    if (elapsed_ >= duration) {
        End(engine::ShowResult::kFinished);
        return;
    }
    Animate();
}

void HouseAdvertShowcase::Animate() {
    if (countdown) {
        // Rounding up keeps the last second at 1: with a duration of 6, 0.4 s elapsed shows 6 and
        // 5.3 s shows 1.
        int left = static_cast<int>(std::ceil(duration - elapsed_));
        countdown->text = rewarded ? "Reward in " + std::to_string(left) : std::to_string(left);
    }
    if (!bike.root)
        return;
    // Rolls in, pulls a wheelie in the middle and rolls out during the last second.
    const float in = SmoothStep(elapsed_ / 1.5f);
    const float out = SmoothStep((elapsed_ - (duration - 1)) / 1);
    auto* rect = bike.root->GetComponent<engine::ui::RectTransform>();
    if (rect)
        rect->anchored_position.x = home_x_ - 1500 * (1 - in) + 1500 * out;
    const float middle = duration / 2;
    // A triangle, 1 at half time and 0 a quarter of the duration to either side: for 6 s the
    // wheelie starts at 1.5 s, peaks at 22 degrees at 3 s and is down at 4.5 s.
    const float wheelie = std::max(0.0f, 1 - std::abs(elapsed_ - middle) / (duration / 4));
    bike.root->transform().SetLocalEulerAngles({0, 0, 22 * SmoothStep(wheelie)});
    const float spin = -std::fmod(elapsed_ * 540, 360.0f);
    bike.front_wheel->SetLocalEulerAngles({0, 0, spin});
    bike.back_wheel->SetLocalEulerAngles({0, 0, spin});
}

void HouseAdvertShowcase::Close() {
    if (!ended_)
        End(elapsed_ >= duration ? engine::ShowResult::kFinished : engine::ShowResult::kSkipped);
}

void HouseAdvertShowcase::End(engine::ShowResult result) {
    ended_ = true;
    // Moved to a local first, because the callback has to outlive the component that holds it.
    auto done = std::move(on_end);
    // Outside a frame this frees the showcase at once: nothing of it is used after.
    world().Destroy(game_object());
    if (done)
        done(result);
}

bool HouseAdvertShowcase::CallOperation(std::string_view name) {
    if (name != "Close")
        return false;
    Close();
    return true;
}

}  // namespace content
