#pragma once
// The riding HUD's air-time display: times each counted flight on screen and, on landing,
// grades the jump and pays its reward into the stored money once its pop-up has closed.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

namespace engine {
class Animator;
namespace ui {
class Text;
}
}  // namespace engine

namespace hud {

class DataCollector;

class ZelCam_3d_Air final : public engine::Cloneable<ZelCam_3d_Air> {
public:
    struct JumpGrade {
        /// Empty for a flight too short to grade.
        std::string_view text;
        std::string_view amountText;
        int32_t amount = 0;
    };
    /// The grade of a level landing after `seconds` of flight.
    static JumpGrade Grade(float seconds);
    /// The running display: at most one decimal, then "s" (0.3s, 1s, 2.5s).
    static std::string AirTimeText(float seconds);

    /// The statistics collector's instance, taken at start when not set.
    engine::Ref<DataCollector> theDC;
    /// Editor: the display shown during a counted flight and its label.
    engine::Ref<engine::GameObject> airUI;
    engine::Ref<engine::ui::Text> airText;
    /// Length of the current flight, seconds.
    float airTime = 0;
    /// A counted flight has been timed and not yet judged.
    bool startedAirTime = false;
    /// Editor: the reward pop-up, its animator ("Rewards_Drift_Entry", "Rewards_Drift_Exit"),
    /// and its grade and amount labels.
    engine::Ref<engine::GameObject> airTimeRewardObj;
    engine::Ref<engine::Animator> airTimeRewardAnimator;
    engine::Ref<engine::ui::Text> complimentTxt;
    engine::Ref<engine::ui::Text> moneyTxt;
    /// Amount of the last graded jump.
    int32_t amtToAdd = 0;

    void Start() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "ZelCam_3d_Air"; }

private:
    void GiveRewards(const JumpGrade& grade);
    engine::Routine TurnRewardsOffAfter(int32_t amount);
    void PlayRewardState(std::string_view state);
};

}  // namespace hud
