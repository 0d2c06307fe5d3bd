#pragma once
// The riding scene's HUD controller and the registry of its widgets; one per riding scene.
// Panels are objects shown and hidden; labels are text widgets. All widget fields are set in the
// editor and may be empty.

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Text;
class Button;
}  // namespace engine::ui
namespace vehicle {
class BikeControl;
class CurrentBike;
}  // namespace vehicle

namespace hud {

class In_Air_Controls;

class Selected_Car_UI : public engine::Cloneable<Selected_Car_UI> {
public:
    using Panel = engine::Ref<engine::GameObject>;
    using Label = engine::Ref<engine::ui::Text>;

    /// The bike selection on the same object, taken at start.
    engine::Ref<vehicle::CurrentBike> theCS;
    /// The rider's current bike, re-read every frame; empty before the first frame.
    engine::Ref<vehicle::BikeControl> selectedCar;
    /// The bike for which selectedCarIAC was last fetched.
    engine::Ref<vehicle::BikeControl> tempCar;
    /// Air-time component of the current bike.
    engine::Ref<In_Air_Controls> selectedCarIAC;
    /// True while the race manager holds the bike's controls.
    bool stopSelectedCar = false;
    /// False while controls are held; true once the bike has been put into gear after release.
    bool shiftedOnce = true;

    // Race start prompt.
    Panel raceStartPrompt;
    Label raceStartPrompt_HeadingTxt;
    Label raceStartPrompt_RewardTxt;
    // Countdown panel.
    Panel countDownScreen;
    // Race HUD groups; the last serves the AI race.
    std::vector<Panel> allCheckpointModeUI;
    std::vector<Panel> allParkoutUI;
    std::vector<Panel> allDriftModeUI;
    // In-race labels.
    Label timerText;
    Label checkpointsCollectedText;
    Label Position_player;
    Panel wrongSideDrift;
    // End prompts.
    Panel raceEndPrompt_FreeRoam;
    Label freeRoam_RewardTxt;
    Panel raceEndPrompt_Parkour;
    Panel raceNextBTN_Parkour;
    Panel raceEndPrompt_Checkpoint;
    Panel raceNextBTN_Checkpoint;
    Panel raceEndPrompt_Drift;
    Panel raceNextBTN_Drift;
    // Lose screens.
    Panel checkpointLose_Screen;
    Panel driftLose_Screen;
    Panel freeRoamLose_Screen_CP;
    Panel freeRoamLose_Screen_Drift;
    Label CP_Level_num_failed_txt;
    Label AI_Level_num_failed_txt;
    Panel continueRewarded_CP;
    engine::Ref<engine::ui::Button> continueRewarded_CP_FR;
    // Speed traps.
    Panel speedTrapCompletePrompt;
    Panel SpeedTrapFailedPrompt;

    /// Shows or hides every panel of the checkpoint race group.
    void ShowCheckpointUI(bool flag);
    /// Shows or hides every panel of the parkour group.
    void ShowParkourUI(bool flag);
    /// Shows or hides every panel of the AI race group.
    void ShowDriftUI(bool flag);
    /// Holds (true) or releases (false) the rider's controls.
    void StopControls(bool flag);
    /// Rescues the current bike onto the point of the road nearest to it.
    void ExtremeReset();

    void Start() override;
    void Update() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "Selected_Car_UI"; }

private:
    void TakeCurrentBike();
};

}  // namespace hud
