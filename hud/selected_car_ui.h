#pragma once
// The riding scene's HUD controller and the registry of its widgets; one per riding scene.
// Panels are objects shown and hidden; labels are text widgets. All widget fields are set in the
// editor and may be empty. The race manager fills the race widgets; this component runs the
// pause menu, the tutorial, the rating prompt, photo mode and the HUD's buttons.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"
#include "hud/road_network.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Text;
class Button;
class Image;
}  // namespace engine::ui
namespace vehicle {
class BikeControl;
class CurrentBike;
}  // namespace vehicle
namespace services {
class Sound_Manager;
class Rewarded_Ads;
class RateUs;
}  // namespace services
namespace cameras {
class BikeCamera;
}

namespace hud {

class In_Air_Controls;

/// How the app runs the HUD, as a world service; without one, the defaults.
struct HudOptions {
    /// Show the first-run tutorial while it has not been finished.
    bool tutorial = true;
};

class Selected_Car_UI final : public engine::Cloneable<Selected_Car_UI> {
public:
    using Panel = engine::Ref<engine::GameObject>;
    using Label = engine::Ref<engine::ui::Text>;
    using Picture = engine::Ref<engine::ui::Image>;

    /// The time scale of an open pause menu and of a shown tutorial page.
    static constexpr float kPausedTimeScale = 0;
    /// High-pass cut-off (Hz) of the music behind the pause menu.
    static constexpr float kPauseCutOff = 5000;
    /// Real seconds after the scene starts before the first tutorial page.
    static constexpr float kTutorialDelay = 1;

    /// The bike selection on the same object, taken at start.
    engine::Ref<vehicle::CurrentBike> theCS;
    /// Editor: the route network of the area the rider is in; the full reset puts the bike on
    /// its nearest way point. May be empty: the reset then stands the bike where it is.
    engine::Ref<RoadNetwork> theMM;
    /// The rider's current bike, re-read every frame; empty before the first frame.
    engine::Ref<vehicle::BikeControl> selectedCar;
    /// The bike for which selectedCarIAC was last fetched.
    engine::Ref<vehicle::BikeControl> tempCar;
    /// Air-time component of the current bike.
    engine::Ref<In_Air_Controls> selectedCarIAC;
    /// Editor: sound manager, photo camera (called by name), rewarded-advert wrapper and the
    /// bike follow camera; any may be empty.
    engine::Ref<services::Sound_Manager> theSM;
    engine::Ref<engine::Component> thePSC;
    engine::Ref<services::Rewarded_Ads> theRADS;
    engine::Ref<cameras::BikeCamera> theBikeCam;
    /// True while the race manager holds the bike's controls.
    bool stopSelectedCar = false;
    /// False while controls are held; true once the bike has been put into gear after release.
    bool shiftedOnce = true;
    /// From a skip-checkpoint advert request until the skip is applied or the no-advert
    /// notice closes.
    bool SkipvideoWatch = false;
    /// Tutorial page 0 … 2; 3 when finished.
    int tutProgress = 0;
    /// Feedback e-mail recipient; the service settings' address when empty at start.
    std::string email;
    std::string subject, body, subjectMsg;
    /// Frame-rate readout on; stored under kShowFrameRateKey.
    bool showFrameRate = false;
    static constexpr std::string_view kShowFrameRateKey = "ShowFrameRate";

    // Race start prompt.
    Panel raceStartPrompt;
    Label raceStartPrompt_HeadingTxt;
    Label raceStartPrompt_RewardTxt;
    // Countdown panel, carrying the Race_Start_Effect.
    Panel countDownScreen;
    // Race HUD groups; the last serves the AI race.
    std::vector<Panel> allCheckpointModeUI;
    std::vector<Panel> allParkoutUI;
    std::vector<Panel> allDriftModeUI;
    // In-race labels.
    Label timerText;
    Label checkpointsCollectedText;
    Label Position_player;
    Picture driftMeterIMG;
    Picture driftMeterIMG2;
    Panel wrongSideDrift;
    // Nitro gauge, filled every frame.
    Picture nitroFillImage;
    // Free ride end.
    Panel raceEndPrompt_FreeRoam;
    Label freeRoam_RewardTxt;
    // Parkour end.
    Panel raceEndPrompt_Parkour;
    Panel raceNextBTN_Parkour;
    Panel claim2x_Parkour;
    Label completionTimeParkourTxt, bestCompletionTimeParkourTxt, completionRewardParkourTxt,
        noResetTxt, airTimeRewardTxt, totalRewardParkourTxt, doubleRewardTxt_Parkour,
        Parkour_Level_txt;
    Panel star1Parkour, star2Parkour, star3Parkour;
    // Checkpoint end.
    Panel raceEndPrompt_Checkpoint;
    Panel raceNextBTN_Checkpoint;
    Panel claim2x_CP;
    Label completionTimeCPTxt, bestCompletionTimeCPTxt, completionRewardCPTxt, noDamageTxt,
        driftTimeRewardTxt, totalRewardCPTxt, doubleRewardTxt_CP, CP_Level_num_txt;
    Panel star1CP, star2CP, star3CP;
    // AI race end.
    Panel raceEndPrompt_Drift;
    Panel raceNextBTN_Drift;
    Panel claim2x_Drift;
    Label driftPointsTxt, bestDriftPointsTxt, completionRewardDriftTxt, noDamageDriftRewardTxt,
        noNOSDriftRewardTxt, totalRewardDriftTxt, doubleRewardTxt_Drift, AI_Level_num_txt;
    Panel star1Drift, star2Drift, star3Drift;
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
    Label speedCaptureText, RewardText, speedFailedCaptureText, speedrequiredtext;
    // Pause menu: the root, its three variants and the level label.
    Panel pauseUI;
    Panel pause_In_Race_Normal, pause_InRace_FreeRoam, pause_NotInRace;
    Label levelNumberTxt;
    // Tutorial.
    Panel tutorialInterface;
    Panel part1, part2, part3;
    Label nextBTNText;
    // Rating prompt; its RateUs holds the stars.
    Panel RatingPrompt;
    // Photo mode: the riding HUD's root and the photo-mode UI's root.
    Panel gameUI;
    Panel photographyUI;
    // Effects.
    Panel fireParticles;
    // Frame rate and coins.
    Label frameRateText;
    Label coinsText;

    /// Shows or hides every panel of the checkpoint race group.
    void ShowCheckpointUI(bool flag);
    /// Shows or hides every panel of the parkour group.
    void ShowParkourUI(bool flag);
    /// Shows or hides every panel of the AI race group.
    void ShowDriftUI(bool flag);
    /// Hides the nine stars of the three end prompts.
    void TurnOffStars();
    /// Holds (true) or releases (false) the rider's controls.
    void StopControls(bool flag);
    /// Rescues the current bike onto the point of the road nearest to it.
    void ExtremeReset();

    // --- Buttons ---
    void StartRace();
    void RejectRace();
    void OK_Race_Complete();
    void Retry_Race_Complete();
    void NextRace();
    void Home();
    void HomeComplete();
    void HomePause();
    void LeaveCurrentRace();
    /// Opens (true) or closes (false) the pause menu.
    void ShowPauseUI(bool flag);
    void ResetCar();
    void SkipCP();
    void Double_Reward();
    void Checkpoint_Continue();
    /// Enters (true) or leaves (false) photo mode.
    void Start_PhotographyMode(bool flag);
    void ShowTutorial();
    void Next_Tutorial();
    /// True opens the rating prompt, false submits it.
    void RatePrompt(bool flag);
    /// Picks a rating of `n` stars, 1 … 5.
    void EnableStars(int n);
    void NoThanks();
    void SendEmail();
    /// Switches the frame-rate readout and stores the choice.
    void ToggleFrameRate();

    /// "LVL.01": the number of global level `level` within `mode` (1 checkpoint, 2 parkour,
    /// 3 AI race), two digits at least.
    static std::string LevelText(int mode, int level);
    /// URL escape with every "+" as "%20".
    static std::string MyEscapeURL(std::string_view text);

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "Selected_Car_UI"; }

private:
    void TakeCurrentBike();
    void ReleaseGear();
    void RaceOperation(std::string_view name);
    void SkipCP_CallBack();
    void DoubleReward_CallBack();
    void Checkpoint_Continue_CallBack();
    void ClearSkipVideoWatch();
    void RewardedButton(std::string_view callback);
    void SetBikeSounds(bool off);
    void GoHome();
    void ShowFrameRate();
    engine::Routine StartTutorial();
    float frame_time_ = 0;
    int frames_ = 0;
};

}  // namespace hud
