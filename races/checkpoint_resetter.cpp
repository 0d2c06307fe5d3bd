/*
 * Runs a rider's race from offer to result. An offer fills the temporary start, course and limit
 * fields; ConfirmRaceStart resets the earlier run and starts a countdown, and the clock in Update
 * runs only once that countdown ends. Checkpoints then advance through the course list until a
 * finish trigger or the time limit closes the race as won or lost. A retry clears the result and
 * goes through ConfirmRaceStart again, while LeaveCurrentRace returns the bike to free riding.
 * HUD, sound and camera references may be empty, so each use is guarded.
 */
#include "races/checkpoint_resetter.h"

#include <cmath>
#include <optional>

#include "cameras/zelnor_camera.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/operation_table.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "hud/data_collector.h"
#include "hud/get_rewards.h"
#include "hud/in_air_controls.h"
#include "hud/selected_car_ui.h"
#include "races/best_times.h"
#include "races/car_selection.h"
#include "races/game_manager_for_race.h"
#include "races/game_modes.h"
#include "races/inter_level_info.h"
#include "races/world_objects_manager.h"
#include "services/sound_manager.h"
#include "vehicle/bike_control.h"

namespace races {
namespace {
constexpr std::string_view kTimerPrefix = "TIMER: ";
// Shown before a parkour or AI race starts (no space, unlike the running clock).
constexpr std::string_view kTimerZero = "TIMER: 00m00s";
// Within this distance of its checkpoint the guide arrow looks on to the one after.
constexpr float kArrowLookAhead = 15;

std::string TwoDigits(int n) {
    return (n <= 9 ? "0" : "") + std::to_string(n);
}

using engine::Show;
bool Shown(const engine::Ref<engine::GameObject>& o) {
    return o && o->active_self();
}
void SetText(const engine::Ref<engine::ui::Text>& label, std::string text) {
    if (label)
        label->text = std::move(text);
}
template <class T>
void FillIfEmpty(engine::Ref<T>& field, const engine::Ref<T>& from) {
    // A reference that is already set wins over the HUD's.
    if (!field)
        field = from;
}
}  // namespace

void Checkpoint_Resetter::Awake() {
    if (parentBike)
        return;
    // The search begins at the parent and climbs, so the nearest bike above this object wins and
    // one on the object itself is not considered.
    for (engine::GameObject* o = game_object().transform().parent(); o; o = o->transform().parent())
        if (auto* bike = o->GetComponent<vehicle::BikeControl>()) {
            parentBike = bike;
            break;
        }
}

void Checkpoint_Resetter::Start() {
    // The HUD comes first because the rewards table is looked up on its object and FindReferences
    // copies the prompts from it.
    if (!theSCUI)
        theSCUI = world().FindFirst<hud::Selected_Car_UI>();
    if (!theGR && theSCUI)
        theGR = theSCUI->game_object().GetComponent<hud::GetRewards>();
    if (!theMC)
        theMC = world().FindFirst<cameras::Zelnor_Camera>();
    FindReferences();
    // A loss sets the fixed step to 0, so the working value is kept here before a race can change
    // it.
    initFDT = world().time().fixed_delta;
    // A copied bike (the AI opponent) starts a trail of its own from where it stands.
    trail_.clear();
    // With no object to move, has_start_ is not set and the spot holds no usable position.
    if (engine::GameObject* moved = MovedObject()) {
        start_spot_ = {moved->transform().position(), moved->transform().euler_angles().y};
        has_start_ = true;
    }
}

// Runs at Start and again at each acceptance. Without a HUD only the data collector and the sound
// manager are looked up, and the prompts wait for the next call.
void Checkpoint_Resetter::FindReferences() {
    if (!theDC)
        theDC = hud::DataCollector::_instance;
    if (!theSM)
        theSM = world().FindFirst<services::Sound_Manager>();
    if (!theSCUI)
        return;
    const hud::Selected_Car_UI& ui = *theSCUI;
    FillIfEmpty(raceStartPrompt, ui.raceStartPrompt);
    FillIfEmpty(raceStartHeading, ui.raceStartPrompt_HeadingTxt);
    FillIfEmpty(raceStartRewardAmt, ui.raceStartPrompt_RewardTxt);
    FillIfEmpty(raceEndPrompt_FreeRoam, ui.raceEndPrompt_FreeRoam);
    FillIfEmpty(freeRoamRewardTxt, ui.freeRoam_RewardTxt);
    FillIfEmpty(raceEndPrompt_Parkour, ui.raceEndPrompt_Parkour);
    FillIfEmpty(raceEndPrompt_Checkpoint, ui.raceEndPrompt_Checkpoint);
    FillIfEmpty(raceEndPrompt_Drift, ui.raceEndPrompt_Drift);
    FillIfEmpty(race_LosePrompt_CP, ui.checkpointLose_Screen);
    FillIfEmpty(race_Lose_FR_CP, ui.freeRoamLose_Screen_CP);
    FillIfEmpty(race_Lose_FR_Drift, ui.freeRoamLose_Screen_Drift);
    FillIfEmpty(raceNextBTN_Checkpoint, ui.raceNextBTN_Checkpoint);
    FillIfEmpty(raceNextBTN_Parkour, ui.raceNextBTN_Parkour);
    FillIfEmpty(raceNextBTN_DriftMode, ui.raceNextBTN_Drift);
    FillIfEmpty(speedTrapCompletePrompt, ui.speedTrapCompletePrompt);
    FillIfEmpty(SpeedTrapFailedPrompt, ui.SpeedTrapFailedPrompt);
    FillIfEmpty(checkpointsCollectedTxt, ui.checkpointsCollectedText);
    FillIfEmpty(checkpositionTxt, ui.Position_player);
    FillIfEmpty(raceTimerTxt, ui.timerText);
    FillIfEmpty(race_LosePrompt_Drift, ui.driftLose_Screen);
    FillIfEmpty(wrongSideObj, ui.wrongSideDrift);
}

// Fractions are cut off, not rounded: 75.9 gives 1 minute and a remainder of 15.9, shown as "01m
// 15s". The negated comparison below also turns a NaN into 0.
std::string Checkpoint_Resetter::GetTimeFromFloat(float time) {
    // A clock shows neither negative time nor 60 seconds: exactly 60 is a full minute.
    if (!(time > 0))
        time = 0;
    // Keeps the conversion to int in range; a float beyond the int range would make the cast
    // undefined.
    time = std::min(time, 1e8f);
    int minutes = 0;
    int seconds = static_cast<int>(time);
    if (time >= 60) {
        minutes = static_cast<int>(time / 60);
        seconds = static_cast<int>(std::fmod(time, 60.0f));
    }
    return TwoDigits(minutes) + "m " + TwoDigits(seconds) + "s";
}

// --- Offer, accept, reject ---------------------------------------------------------

bool Checkpoint_Resetter::OfferAllowed() const {
    // The opponent's manager shares the rider's HUD; it is never offered a race.
    if (this_tag == kOpponentTag)
        return false;
    // A visible prompt blocks further offers, so the start trigger's repeated calls do not refill
    // the fields and the prompt on each physics step.
    return parentBike && parentBike->speed < kOfferSpeed && !Shown(raceStartPrompt);
}

// A refused offer returns before any field is touched, so passing a start gate at speed leaves the
// current race data as it was. An accepted one replaces the kind, start, course, level and star
// targets together, and ConfirmRaceStart later reads them from these fields.
bool Checkpoint_Resetter::OfferRace(uint8_t kind, engine::Vec3 pos, engine::Vec3 rot,
                                    engine::GameObject* raceOb, std::string_view heading,
                                    const Course& cps, int index, float star2, float star3,
                                    std::optional<float> time_limit) {
    if (!OfferAllowed())
        return false;
    raceType = kind;
    Show(raceStartPrompt, true);
    SetText(raceStartHeading, std::string(heading));
    // With no rewards table, or no record for this index, the prompt announces 0 COINS.
    const hud::RewardClass* reward = theGR ? theGR->Record(index) : nullptr;
    lastReward = reward ? reward->completionReward : 0;
    SetText(raceStartRewardAmt, std::to_string(lastReward) + " COINS");
    tempPos = pos;
    tempRot = rot;
    tempRaceObj = raceOb;
    raceLevel = index;
    // The manager keeps its own list, so clearing it after a refusal or a race leaves the gate's
    // list intact.
    allCPs = cps;
    val2Stars = star2;
    val3Stars = star3;
    // A parkour run has no limit of its own and leaves the last one as it was.
    if (time_limit)
        timeToComplete = *time_limit;
    return true;
}

void Checkpoint_Resetter::GiveCheckpointRaceStartPrompt(engine::Vec3 pos, engine::Vec3 rot,
                                                        engine::GameObject* raceOb,
                                                        std::string_view heading, const Course& cps,
                                                        float time, int index, float star2Time,
                                                        float star3Time) {
    OfferRace(race_code::kCheckpoint, pos, rot, raceOb, heading, cps, index, star2Time, star3Time,
              time);
}

void Checkpoint_Resetter::GiveParkourRaceStartPrompt(engine::Vec3 pos, engine::Vec3 rot,
                                                     engine::GameObject* raceOb,
                                                     std::string_view heading, const Course& cps,
                                                     int index, float time2Stars,
                                                     float time3Stars) {
    OfferRace(race_code::kParkour, pos, rot, raceOb, heading, cps, index, time2Stars, time3Stars,
              std::nullopt);
}

void Checkpoint_Resetter::GiveDriftRaceStartPrompt(engine::Vec3 pos, engine::Vec3 rot,
                                                   engine::GameObject* raceOb,
                                                   std::string_view heading, const Course& cps,
                                                   float time, int index, int star2Target,
                                                   int star3Target) {
    // Drift and AI starts both arrive here and are both recorded as an AI race. The whole-number
    // targets become floats again to fit the shared star fields.
    OfferRace(race_code::kAIRace, pos, rot, raceOb, heading, cps, index,
              static_cast<float>(star2Target), static_cast<float>(star3Target), time);
}

void Checkpoint_Resetter::RejectRaceStart() {
    // Checkpoint::OnTriggerStay compares this with its own course and stays quiet until the rider
    // leaves the start, where OnTriggerExit clears it.
    declinedRaceObj = tempRaceObj;
    RemoveRacePrompt();
    playerInRace = false;
    allCPs.clear();
    // Drops an earlier checkpoint or AI code, so the branches that test for those kinds do not run
    // for a race that was turned down.
    raceType = race_code::kParkour;
}

void Checkpoint_Resetter::RemoveRacePrompt() {
    allCPs.clear();
    if (raceStartPrompt)
        if (auto* animator = raceStartPrompt->GetComponent<engine::Animator>())
            animator->Play("Race Start Reversed");
    // The prompt stays active for 0.55 s so that the reversed animation has time to play. Until
    // then it still counts as shown and OfferAllowed refuses new offers.
    StartRoutine(WaitedRemoveRacePrompt(0.55f));
}

engine::Routine Checkpoint_Resetter::WaitedRemoveRacePrompt(float delay) {
    co_await engine::WaitSeconds(delay);
    Show(raceStartPrompt, false);
}

// Serves both the first acceptance and RetryCompletedRace, so it first undoes what an earlier
// start may have left: a running countdown, open screens, speed and counts. The countdown is
// started last, when the bike, course and statistics are ready.
void Checkpoint_Resetter::ConfirmRaceStart() {
    CancelCountdown();
    // A HUD built after this bike leaves references empty until now.
    FindReferences();
    // A retry restores the limit as it stands at acceptance.
    initTTC = timeToComplete;
    // The countdown hands the bike back.
    if (parentBike)
        parentBike->activeControl = false;
    HideRaceScreens();
    // The bike stands, with no drift score, and the HUD holds it until the countdown ends.
    if (parentBike)
        parentBike->speed = 0;
    driftModeCurrentDrift = 0;
    if (theSCUI)
        theSCUI->StopControls(true);
    // A new race starts from its own start with nothing collected.
    checkpointsCollected = 0;
    // Must be set before the put-back further down, which uses the last stored spot. Otherwise a
    // retry would put the bike at the last checkpoint it collected.
    lastPosition = tempPos;
    lastEulers = tempRot;
    // Only this course shows; the other start gates and the AI race set-up wait for its end.
    Show(tempRaceObj, true);
    if (theWOM)
        theWOM->ShowAllStartPositions(false);
    if (theGMR)
        theGMR->SetEnabled(false);
    // Flights count towards the race's air time.
    playerInRace = true;
    if (theIAC)
        theIAC->SetEnabled(true);
    // Onto the start, frozen for a moment.
    PutVehicleOnLastCheckpoint();
    // Race music.
    if (theSM)
        theSM->StartEventMusic();
    // Fresh race statistics; this also clears the reset the put-back just counted.
    if (theDC)
        theDC->ResetCounters();
    RecordRaceStart();
    // Per race kind: its HUD, its clock, its checkpoints and its countdown.
    if (raceType == race_code::kCheckpoint)
        BeginCheckpointRace();
    else if (raceType == race_code::kParkour)
        BeginParkourRace();
    else
        BeginAIRace();
}

// Gives no value when there is no live time table, when the level lies outside it, or when the
// stored time is 0, so a level never finished is not taken for a finish in zero seconds.
std::optional<float> Checkpoint_Resetter::StoredBestTime(int level) {
    const Best_Times* times = Best_Times::instance.get();
    if (!times || level < 0 || level >= static_cast<int>(times->allTimes.size()))
        return std::nullopt;
    const float best = times->allTimes[static_cast<size_t>(level)];
    return best > 0 ? std::optional<float>(best) : std::nullopt;
}

void Checkpoint_Resetter::RecordRaceStart() {
    lastRace = {};
    lastRace.ran = true;
    lastRace.code = raceType;
    lastRace.level = raceLevel;
    lastRace.best_time_before = StoredBestTime(raceLevel);
    // Starts equal to the time before, so a race that stores no new time shows no change.
    lastRace.best_time_after = lastRace.best_time_before;
}

void Checkpoint_Resetter::CancelCountdown() {
    // A countdown of an earlier acceptance starts over.
    if (theSCUI)
        Show(theSCUI->countDownScreen, false);
    if (retryCor)
        StopRoutine(retryCor);
    // With the handle cleared, a second cancel has no routine to stop.
    retryCor = {};
}

void Checkpoint_Resetter::HideRaceScreens() {
    Show(raceStartPrompt, false);
    Show(raceEndPrompt_Checkpoint, false);
    Show(raceEndPrompt_Parkour, false);
    Show(raceEndPrompt_FreeRoam, false);
    Show(raceEndPrompt_Drift, false);
}

void Checkpoint_Resetter::BeginCheckpointRace() {
    // ConfirmRaceStart has already zeroed the count, so a course of eight reads "0/8".
    ShowCheckpointCount();
    ResetAllCPs();
    if (theSCUI)
        theSCUI->ShowCheckpointUI(true);
    // This kind counts down, so the label shows the full limit while the countdown runs; the other
    // kinds start from zero.
    SetText(raceTimerTxt, std::string(kTimerPrefix) + GetTimeFromFloat(timeToComplete));
    retryCor = StartRoutine(StartRaceCountdown());
}

void Checkpoint_Resetter::BeginParkourRace() {
    RearmParkourCheckpoints();
    if (theSCUI)
        theSCUI->ShowParkourUI(true);
    SetText(raceTimerTxt, std::string(kTimerZero));
    retryCor = StartRoutine(StartRaceCountdown());
}

void Checkpoint_Resetter::BeginAIRace() {
    // The whole course shows at once; the opponent's manager learns which race it rides.
    ResetAllCPs();
    // The second entry exists only if the list holds at least two.
    if (theSCUI && theSCUI->allCheckpointModeUI.size() > 1)
        Show(theSCUI->allCheckpointModeUI[1], true);
    for (auto& cp : allCPs) Show(cp, true);
    // The race number is taken from the course object's name. If the name gives none, the result
    // is negative, Race_Level keeps its previous value and an error is logged.
    if (theGMR && tempRaceObj) {
        int record = RaceRecordIndex(tempRaceObj->name);
        if (record >= 0)
            theGMR->Race_Level = record;
        else
            engine::Log::Error("Course " + tempRaceObj->name + " carries no race number");
    }
    if (theSCUI)
        theSCUI->ShowDriftUI(true);
    SetText(raceTimerTxt, std::string(kTimerZero));
    // ConfirmRaceStart switched this off; it comes back on after the step that sets Race_Level, so
    // it does not start with the number of the race before.
    if (theGMR)
        theGMR->SetEnabled(true);
    retryCor = StartRoutine(StartRaceCountdownRace());
}

engine::Routine Checkpoint_Resetter::StartRaceCountdown() {
    return Countdown(false);
}

engine::Routine Checkpoint_Resetter::StartRaceCountdownRace() {
    return Countdown(true);
}

// Counted from the call, the screen appears at 0.5 s, the HUD releases the controls at 2.5 s, and
// the clock, the opponent and the bike start together at 3.3 s. The bike has no activeControl
// until that last step. CancelCountdown can end the routine at a wait, in which case the steps
// after it do not run.
engine::Routine Checkpoint_Resetter::Countdown(bool begin_match) {
    co_await engine::WaitSeconds(0.5f);
    if (theSCUI)
        Show(theSCUI->countDownScreen, true);
    co_await engine::WaitSeconds(2.0f);
    if (theSCUI)
        theSCUI->StopControls(false);
    co_await engine::WaitSeconds(0.8f);
    if (theSCUI)
        Show(theSCUI->countDownScreen, false);
    if (begin_match && theGMR)
        theGMR->Beginmatch();
    startRecordingTime = true;
    if (parentBike)
        parentBike->activeControl = true;
}

// --- Checkpoints -------------------------------------------------------------------

void Checkpoint_Resetter::ResetAllCPs() {
    checkpointsCollected = 0;
    // Hiding the whole course before showing one entry leaves just the first visible. An empty
    // course leaves no target.
    for (auto& cp : allCPs) Show(cp, false);
    checkpointToCollect = allCPs.empty() ? nullptr : allCPs.front().get();
    Show(checkpointToCollect, true);
}

void Checkpoint_Resetter::ShowCheckpointCount() {
    SetText(checkpointsCollectedTxt,
            std::to_string(checkpointsCollected) + "/" + std::to_string(allCPs.size()));
}

void Checkpoint_Resetter::CheckpointRace_CollectCheckpoint() {
    // The count never runs past the course: a list without a closing entry, or a checkpoint
    // entered twice, leaves nothing further to show.
    const int count = static_cast<int>(allCPs.size());
    // With three checkpoints, the first contact makes the count 1 and shows entry 1, the third
    // makes it 3 and shows nothing, and a fourth leaves it at 3. The count therefore doubles as
    // the index of the next checkpoint.
    checkpointsCollected = std::min(checkpointsCollected + 1, count);
    for (auto& cp : allCPs) Show(cp, false);
    checkpointToCollect = checkpointsCollected < count
                              ? allCPs[static_cast<size_t>(checkpointsCollected)].get()
                              : nullptr;
    Show(checkpointToCollect, true);
    // The old distance was measured to the checkpoint just collected, so it is taken again from
    // here to the new target.
    if (raceType == race_code::kAIRace && checkpointToCollect)
        minDist =
            engine::Distance(transform().position(), checkpointToCollect->transform().position());
    ShowCheckpointCount();
}

bool Checkpoint_Resetter::AreWeOnLastCheckpoint() const {
    // An empty course counts as finished at once, since 0 >= 0.
    return checkpointsCollected >= static_cast<int>(allCPs.size());
}

// --- Every frame and every physics step --------------------------------------------

void Checkpoint_Resetter::Update() {
    if (startRecordingTime) {
        // Scaled game time, so a race takes as long on a fast screen as on a slow one; it
        // stops with a pause or a lost race and runs at a tenth in slow motion.
        raceTimer += world().time().delta();
        lastRace.time = raceTimer;
        // A checkpoint race displays the time left, but raceTimer keeps counting up beside it and
        // supplies the finishing time.
        if (raceType == race_code::kCheckpoint) {
            TimeLimitStep();
        } else {
            SetText(raceTimerTxt, std::string(kTimerPrefix) + GetTimeFromFloat(raceTimer));
            if (raceType == race_code::kAIRace)
                AIRaceStep();
        }
    }
    // Sits outside the race block, so a fall during free riding is reset as well. The height is
    // local, measured against the body's parent.
    if (myBC && myBC->transform().local_position().y < kFallHeight && theSCUI)
        theSCUI->ExtremeReset();
}

// The loss comes one frame after the limit is used up. With 0.01 s left and a frame of 0.02 s, the
// limit becomes -0.01 and the label shows "00m 00s"; the next frame takes the other branch.
// BeginLoss then stops the recording, so this step does not give the loss again.
void Checkpoint_Resetter::TimeLimitStep() {
    if (timeToComplete > 0) {
        timeToComplete -= world().time().delta();
        SetText(raceTimerTxt, std::string(kTimerPrefix) + GetTimeFromFloat(timeToComplete));
    } else {
        timeToComplete = 0;
        GiveCPLosePrompt();
    }
}

void Checkpoint_Resetter::FixedUpdate() {
    GuideArrowStep();
    GroundCheck();
    TrailStep();
}

void Checkpoint_Resetter::GuideArrowStep() {
    if (!helper)
        return;
    // The arrow belongs to checkpoint races only and is switched off in each step where one of
    // these conditions fails, so no end-of-race code has to hide it.
    if (!(useHelper && playerInRace && raceType == race_code::kCheckpoint)) {
        helper->SetActive(false);
        return;
    }
    helper->SetActive(true);
    if (!checkpointToCollect)
        return;
    engine::Transform& arrow = helper->transform();
    engine::GameObject* target = checkpointToCollect.get();
    // The current target is the entry at index checkpointsCollected. With two collected that is
    // entry 2, and within 15 units the arrow already points at entry 3, showing the rider the way
    // out of the checkpoint.
    if (engine::Distance(arrow.position(), target->transform().position()) <= kArrowLookAhead) {
        const size_t next = static_cast<size_t>(checkpointsCollected) + 1;
        if (next >= allCPs.size() || !allCPs[next])
            return;  // the last one: keep the rotation
        target = allCPs[next].get();
    }
    engine::Vec3 look = target->transform().position() - arrow.position();
    // A vector of almost no length has no direction to build a rotation from.
    if (look.Length() < engine::kEpsilon)
        return;
    // With a delta of 0.02 s the arrow covers a fifth of the remaining turn in each step, so it
    // swings round instead of jumping.
    arrow.SetRotation(engine::Slerp(arrow.rotation(), engine::Quat::LookRotation(look),
                                    world().time().delta() * 10));
}

// Sets the flag that the parkour finish reads to tell a landed bike from one in the air. Without a
// physics world the bike counts as airborne.
void Checkpoint_Resetter::GroundCheck() {
    auto* physics = world().Get<engine::PhysicsWorld>();
    if (!physics) {
        colliding = false;
        return;
    }
    engine::Quat orientation =
        parentBike ? parentBike->transform().rotation() : transform().rotation();
    // The offset is subtracted along the world axes and does not turn with the bike; only the box
    // itself takes the bike's rotation.
    colliding = physics->CheckBox(transform().position() - groundCheckPos, groundCheckScale,
                                  orientation, collideLayers);
}

// Stops the race first, then picks the lose screen by game mode, then closes the race HUD. With no
// cross-scene holder the mode counts as free ride. Parkour mode has no lose screen here, though
// the stop and the closing steps still run.
void Checkpoint_Resetter::GiveCPLosePrompt() {
    BeginLoss();
    InterLevelInfo* holder = InterLevelInfo::instance.get();
    const gameModes mode = holder ? holder->gameMode : gameModes::freeRoam;
    if (mode == gameModes::freeRoam) {
        if (raceType == race_code::kCheckpoint) {
            Show(race_Lose_FR_CP, true);
            if (theSCUI && theSCUI->continueRewarded_CP_FR) {
                engine::ui::Button& button = *theSCUI->continueRewarded_CP_FR;
                // One continue is allowed per run. Here the used button stays visible but is
                // greyed out, while checkpoint mode below hides it. StartOfNewRace makes it
                // available again.
                button.interactable = !usedExtraLife;
                if (engine::GameObject* first = button.game_object().transform().GetChild(0))
                    if (auto* label = first->GetComponent<engine::ui::Graphic>())
                        label->color = usedExtraLife ? engine::Color{0.2f, 0.2f, 0.2f, 0.7f}
                                                     : engine::Color::White();
            }
        } else {
            Show(race_Lose_FR_Drift, true);
        }
    } else if (mode == gameModes::checkpoint) {
        if (theSCUI) {
            // The holder cannot be null in this branch, because without one the mode would have
            // been free ride.
            SetText(theSCUI->CP_Level_num_failed_txt, LevelLabel(holder->levelChoice));
            Show(theSCUI->continueRewarded_CP, !usedExtraLife);
        }
        Show(race_LosePrompt_CP, true);
    } else if (mode == gameModes::AIRace) {
        Show(race_LosePrompt_Drift, true);
    }
    EndLoss();
}

void Checkpoint_Resetter::BeginLoss() {
    // Game time and physics stand still behind the lose screen. Continue_CP_Mode, StartOfNewRace
    // and LeaveCurrentRace each call ResetTime on the way out, and a new way out of this state
    // needs the same call.
    world().time().time_scale = 0;
    world().time().fixed_delta = 0;
    if (theSM) {
        theSM->DullBG(true);
        theSM->SetBikeSoundsOff(true);
    }
    playerInRace = false;
    startRecordingTime = false;
    // Makes GiveRaceCompletePrompt_Checkpoint ignore a finish trigger that is reached after the
    // loss.
    gameAlreadyLost = true;
    lastRace.state = RaceRecord::State::lost;
    lastRace.time = raceTimer;
}

void Checkpoint_Resetter::EndLoss() {
    if (theSCUI) {
        theSCUI->ShowCheckpointUI(false);
        theSCUI->ShowDriftUI(false);
    }
    // A first loss keeps the clock so that a continued race counts on from it. Once the extra life
    // is spent there is nothing to continue; the lost time is already in lastRace.
    if (usedExtraLife)
        raceTimer = 0;
    if (theIAC)
        theIAC->SetEnabled(true);
}

void Checkpoint_Resetter::CheckpointRace_RaceEnd() {
    allCPs.clear();
}

void Checkpoint_Resetter::GiveRaceCompletePrompt_Checkpoint() {
    // A finish reached after the time ran out does not count.
    if (gameAlreadyLost)
        return;
    // The score is cut to a whole number before the comparison, so 499.9 against a target of 500
    // loses. With a target of 0 a run without any drift passes.
    if (static_cast<int32_t>(driftModeCurrentDrift) < driftScoreToBeat) {
        GiveCPLosePrompt();
        return;
    }
    EndRaceWon();
}

// Unlike BeginLoss this leaves the time scale alone and shows no result itself; Waited_RaceWin
// follows after kResultDelay. Stopping the recording fixes raceTimer at the finishing time.
void Checkpoint_Resetter::EndRaceWon() {
    playerInRace = false;
    startRecordingTime = false;
    lastRace.state = RaceRecord::State::won;
    lastRace.time = raceTimer;
    if (theSM) {
        theSM->DullBG(true);
        theSM->SetBikeSoundsOff(true);
    }
    // The camera stays off until StartOfNewRace switches it on again.
    if (theMC)
        theMC->game_object().SetActive(false);
    StartRoutine(Waited_RaceWin(kResultDelay));
}

void Checkpoint_Resetter::Continue_CP_Mode() {
    const engine::GameObject* parent = game_object().transform().parent();
    engine::Log::Info("We Continued by watching an AD from " +
                      (parent ? parent->name : game_object().name));
    Show(race_LosePrompt_CP, false);
    Show(race_Lose_FR_CP, false);
    // The new limit replaces the used-up one. Collected checkpoints and raceTimer are kept, so the
    // rider goes on from the same place in the course and the final time includes the riding
    // before the loss.
    timeToComplete = kContinueTime;
    usedExtraLife = true;
    if (theSCUI)
        theSCUI->ShowCheckpointUI(true);
    playerInRace = true;
    startRecordingTime = true;
    // Without this the finish of the continued race would be ignored as one reached after a loss.
    gameAlreadyLost = false;
    lastRace.state = RaceRecord::State::running;
    ResetTime();
    if (theSM) {
        theSM->DullBG(false);
        theSM->SetBikeSoundsOff(false);
    }
}

// --- After a race ------------------------------------------------------------------

void Checkpoint_Resetter::StartOfNewRace() {
    // Win and lose screens are closed together, so the caller need not know how the last run
    // ended.
    Show(raceEndPrompt_FreeRoam, false);
    Show(raceEndPrompt_Parkour, false);
    Show(raceEndPrompt_Checkpoint, false);
    Show(race_LosePrompt_CP, false);
    Show(race_LosePrompt_Drift, false);
    Show(race_Lose_FR_CP, false);
    Show(race_Lose_FR_Drift, false);
    raceTimer = 0;
    ResetTime();
    if (theMC)
        theMC->game_object().SetActive(true);
    gameAlreadyLost = false;
    // Gives the new run its own continue; the lose screens read this flag.
    usedExtraLife = false;
    starsScored = 0;
    if (theSCUI)
        theSCUI->TurnOffStars();
}

// Clears the result, stops the bike, restores what the run used up and then accepts the same race
// again. The start, course and star targets are still in the fields the offer filled, so no new
// offer is needed.
void Checkpoint_Resetter::RetryCompletedRace() {
    StartOfNewRace();
    startRecordingTime = false;
    // The bike stands still and in neutral until the put-back onto the start releases it.
    if (parentBike) {
        parentBike->speed = 0;
        parentBike->currentGear = 0;
        parentBike->activeControl = false;
        // The body's motion is cleared as well as the bike's own speed value; otherwise the old
        // momentum could carry on once the freeze ends.
        if (auto* rb = parentBike->game_object().GetComponent<engine::Rigidbody>()) {
            rb->SetVelocity({});
            rb->SetAngularVelocity({});
            rb->is_kinematic = true;
        }
        StartRoutine(TurnRBsBackToNormalAfter(kPutBackFreeze, &parentBike->game_object()));
    }
    // The old opponent has to go before another is started. For a checkpoint race the limit has
    // been counting down: a 90 s race finished with 12 s left would restart at 12. It must be
    // restored before ConfirmRaceStart, which saves the current limit as the new initial one.
    if (raceType == race_code::kAIRace)
        RemoveOpponent();
    else if (raceType == race_code::kCheckpoint)
        timeToComplete = initTTC;
    if (theSM) {
        theSM->DullBG(false);
        theSM->SetBikeSoundsOff(false);
    }
    ConfirmRaceStart();
}

void Checkpoint_Resetter::LeaveCurrentRace() {
    playerInRace = false;
    startRecordingTime = false;
    raceTimer = 0;
    if (theIAC)
        theIAC->SetEnabled(true);
    if (theSM) {
        theSM->StartNonEventMusic();
        theSM->SetBikeSoundsOff(false);
    }
    gameAlreadyLost = false;
    // A countdown left running would start the clock and the opponent after the rider has already
    // left.
    CancelCountdown();
    ResetTime();
    // A later reset puts the bike back here, not on the start of the race it left.
    lastPosition = transform().position();
    lastEulers = {0, transform().euler_angles().y, 0};
    const Car_Selection* selection = world().FindFirst<Car_Selection>();
    // The start gates return only in free ride, or where no Car_Selection exists; a level of a
    // fixed mode keeps them hidden.
    if (theWOM && (!selection || selection->selectedMode == 0))
        theWOM->ShowAllStartPositions(true);
    if (raceType == race_code::kCheckpoint || raceType == race_code::kAIRace) {
        // The checkpoints are hidden before CheckpointRace_RaceEnd empties the list, since
        // afterwards there would be none left to go through.
        for (auto& cp : allCPs) Show(cp, false);
        checkpointToCollect = nullptr;
        CheckpointRace_RaceEnd();
    }
    Show(tempRaceObj, false);
    if (raceType == race_code::kAIRace) {
        RemoveOpponent();
        StopAIRace();
    }
    // The race HUD held the controls through the countdown; the rider rides on from here.
    if (theSCUI)
        theSCUI->StopControls(false);
    if (parentBike) {
        // Leaving in the middle of a countdown would otherwise leave the bike without control,
        // because the step that returns it was cancelled.
        parentBike->activeControl = true;
        parentBike->NeutralGear = false;
    }
}

bool Checkpoint_Resetter::CallOperation(std::string_view name) {
    // These names are the link to callers that start an operation by string, so a renamed method
    // must keep its entry's text. Methods that take arguments, such as the start prompts, are not
    // in the table.
    static constexpr engine::Operation<Checkpoint_Resetter> kOperations[] = {
        {"ConfirmRaceStart", &Checkpoint_Resetter::ConfirmRaceStart},
        {"RejectRaceStart", &Checkpoint_Resetter::RejectRaceStart},
        {"RemoveRacePrompt", &Checkpoint_Resetter::RemoveRacePrompt},
        {"ResetAllCPs", &Checkpoint_Resetter::ResetAllCPs},
        {"PutVehicleOnLastCheckpoint", &Checkpoint_Resetter::PutVehicleOnLastCheckpoint},
        {"ResetTime", &Checkpoint_Resetter::ResetTime},
        {"GiveCPLosePrompt", &Checkpoint_Resetter::GiveCPLosePrompt},
        {"CheckpointRace_RaceEnd", &Checkpoint_Resetter::CheckpointRace_RaceEnd},
        {"GiveRaceCompletePrompt_Checkpoint",
         &Checkpoint_Resetter::GiveRaceCompletePrompt_Checkpoint},
        {"Continue_CP_Mode", &Checkpoint_Resetter::Continue_CP_Mode},
        {"SkipCPForParkour", &Checkpoint_Resetter::SkipCPForParkour},
        {"ConfigureCPData", &Checkpoint_Resetter::ConfigureCPData},
        {"Double_Rewarded_Ad", &Checkpoint_Resetter::Double_Rewarded_Ad},
        {"OKCompletedRace", &Checkpoint_Resetter::OKCompletedRace},
        {"NextRace", &Checkpoint_Resetter::NextRace},
        {"StartOfNewRace", &Checkpoint_Resetter::StartOfNewRace},
        {"RetryCompletedRace", &Checkpoint_Resetter::RetryCompletedRace},
        {"LeaveCurrentRace", &Checkpoint_Resetter::LeaveCurrentRace},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace races
