/*
 * Drives the riding HUD: panels, pause menu, tutorial, photography mode, rating prompt and
 * rewarded adverts. Update first takes over the current bike, then handles input and refreshes the
 * readouts. Race actions are not carried out here but sent by name through RaceOperation to the
 * bike selection. Calls come back in by name too, through CallOperation, which is how the advert
 * events reach their callbacks. The pause menu and the tutorial both change the world's time
 * scale, and the key-value store carries the tutorial and rating state.
 */
#include "hud/selected_car_ui.h"

#include <cmath>
#include <cstdio>

#include "cameras/bike_camera.h"
#include "economy/player_wallet.h"
#include "economy/stored_keys.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/app_services.h"
#include "engine/platform/key_value_store.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/operation_table.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "hud/in_air_controls.h"
#include "services/rate_us.h"
#include "services/rewarded_ads.h"
#include "services/service_settings.h"
#include "services/sound_manager.h"
#include "vehicle/bike_control.h"
#include "vehicle/current_bike.h"

namespace hud {
namespace {

using Panel = Selected_Car_UI::Panel;

using engine::Show;
// An empty reference counts as hidden, so callers need no check of their own.
bool Shown(const Panel& p) {
    return p && p->active_self();
}
void ShowAll(const std::vector<Panel>& panels, bool flag) {
    for (auto& p : panels) Show(p, flag);
}
void SetText(const Selected_Car_UI::Label& label, const std::string& text) {
    if (label)
        label->text = text;
}
void ShowLabel(const Selected_Car_UI::Label& label, bool flag) {
    if (label)
        label->game_object().SetActive(flag);
}

constexpr int kGarageScene = 1;

}  // namespace

void Selected_Car_UI::Start() {
    if (auto* app = world().Get<engine::AppServices>())
        app->set_screen_sleep_timeout(engine::AppServices::kNeverSleep);
    if (!theCS)
        theCS = game_object().GetComponent<vehicle::CurrentBike>();
    TakeCurrentBike();
    // An address already set on the component wins over the one in the service settings.
    if (email.empty())
        if (auto* settings = world().Get<services::ServiceSettings>())
            email = settings->feedbackEmail;

    for (const Panel& p :
         {raceStartPrompt, raceEndPrompt_FreeRoam, raceEndPrompt_Parkour, raceEndPrompt_Checkpoint,
          raceEndPrompt_Drift, driftLose_Screen, fireParticles, freeRoamLose_Screen_CP,
          freeRoamLose_Screen_Drift, checkpointLose_Screen, photographyUI, wrongSideDrift,
          countDownScreen, pauseUI, speedTrapCompletePrompt, SpeedTrapFailedPrompt})
        Show(p, false);
    for (const Label& l : {doubleRewardTxt_Parkour, doubleRewardTxt_CP, doubleRewardTxt_Drift})
        ShowLabel(l, false);
    ShowCheckpointUI(false);
    ShowParkourUI(false);
    ShowDriftUI(false);
    TurnOffStars();
    if (thePSC) {
        // The effect is switched off by name before the component itself is disabled.
        thePSC->CallOperation("Turn_Off_PostProcessing");
        thePSC->SetEnabled(false);
    }
    // The advert wrapper's no-advert notice closing means the skip advert will never pay.
    services::Rewarded_Ads::onNoAdsUIClosedInRide.Remove(*this, "ClearSkipVideoWatch");
    // Removing the same entry first keeps this object from being listed twice if Start runs again.
    services::Rewarded_Ads::onNoAdsUIClosedInRide.Add(*this, "ClearSkipVideoWatch");

    auto* store = world().Get<engine::KeyValueStore>();
    showFrameRate = store && store->GetInt(kShowFrameRateKey) != 0;
    ShowLabel(frameRateText, showFrameRate);
    // Without a store there is no first run to remember.
    const auto* options = world().Get<HudOptions>();
    // Without HudOptions the tutorial is allowed. It still needs a store whose tutorial entry is
    // 0, which Next_Tutorial sets to 1 on its last step.
    const bool tutorial = !options || options->tutorial;
    if (tutorial && store && store->GetInt(economy::keys::kTutorial) == 0)
        ShowTutorial();
    else
        Show(tutorialInterface, false);
}

void Selected_Car_UI::Update() {
    // This comes first so that the reset, the nitro bar and the gear release below act on this
    // frame's bike.
    TakeCurrentBike();
    const engine::Input& input = world().input();
    if (input.GetKeyDown(engine::Key::kR))
        ResetCar();
    // Escape and the pad's Start open the menu, and close it again.
    if (input.GetKeyDown(engine::Key::kEscape) ||
        input.GetGamepadButtonDown(engine::GamepadButton::kStart))
        ShowPauseUI(!Shown(pauseUI));
    // The check on maxNOS prevents a division by zero; 50 of 100 fills half the bar.
    if (selectedCar && nitroFillImage && selectedCar->maxNOS > 0)
        nitroFillImage->fill_amount = selectedCar->NoS / selectedCar->maxNOS;
    ReleaseGear();
    if (coinsText)
        if (auto& wallet = economy::Player_Wallet::instance)
            coinsText->text = std::to_string(wallet->money());
    ShowFrameRate();
}

void Selected_Car_UI::ShowFrameRate() {
    if (!showFrameRate || !frameRateText)
        return;
    // Averaged over half a second of real time so the figure can be read.
    frame_time_ += world().time().unscaled_delta();
    // Frames and time are gathered together until half a second has passed: 30 frames in 0.5
    // seconds show as 60 FPS. Unscaled time keeps the figure right while the pause menu has
    // changed the time scale.
    ++frames_;
    if (frame_time_ < 0.5f)
        return;
    frameRateText->text =
        (std::to_string(static_cast<int>(std::lround(frames_ / frame_time_))) + " FPS");
    frame_time_ = 0;
    frames_ = 0;
}

void Selected_Car_UI::ToggleFrameRate() {
    showFrameRate = !showFrameRate;
    ShowLabel(frameRateText, showFrameRate);
    if (auto* store = world().Get<engine::KeyValueStore>())
        store->SetInt(kShowFrameRateKey, showFrameRate ? 1 : 0);
}

// Runs every frame but acts once per release. While the bike is held, shiftedOnce is cleared; the
// first frame after that with a bike selected sets it again and puts the bike in gear.
void Selected_Car_UI::ReleaseGear() {
    if (stopSelectedCar) {
        shiftedOnce = false;
        return;
    }
    if (shiftedOnce || !selectedCar)
        return;
    shiftedOnce = true;
    vehicle::BikeControl& bike = *selectedCar;
    // Out of neutral into first gear with either gearbox. Clearing neutral before the shift
    // would turn a manual gearbox from reverse into neutral; and a shift refused for its delay
    // (the start's put-back just changed gear) must not leave the bike without drive.
    if (bike.currentGear == 0) {
        // A manual gearbox is marked neutral before the shift and an automatic one is not.
        bike.NeutralGear = !bike.bikeSetting.automaticGear;
        bike.ShiftUp();
    }
    // Still in gear 0 means the shift did not take, so first gear is set directly, provided the
    // bike has an entry at index 1.
    if (bike.currentGear == 0 && bike.bikeSetting.gears.size() > 1)
        bike.currentGear = 1;
    bike.NeutralGear = false;
}

void Selected_Car_UI::TakeCurrentBike() {
    if (!theCS)
        return;
    selectedCar = theCS->currentBike;
    // tempCar remembers the bike seen last, so the component lookup runs only when the bike
    // changes. If the selection becomes empty, selectedCarIAC keeps its former value.
    if (selectedCar && !(tempCar == selectedCar.get())) {
        tempCar = selectedCar;
        selectedCarIAC = selectedCar->game_object().GetComponent<In_Air_Controls>();
    }
}

void Selected_Car_UI::ShowCheckpointUI(bool flag) {
    ShowAll(allCheckpointModeUI, flag);
}
void Selected_Car_UI::ShowParkourUI(bool flag) {
    ShowAll(allParkoutUI, flag);
}
void Selected_Car_UI::ShowDriftUI(bool flag) {
    ShowAll(allDriftModeUI, flag);
}

void Selected_Car_UI::TurnOffStars() {
    for (const Panel& p : {star1Parkour, star2Parkour, star3Parkour, star1CP, star2CP, star3CP,
                           star1Drift, star2Drift, star3Drift})
        Show(p, false);
}

void Selected_Car_UI::StopControls(bool flag) {
    // Finds the bike itself when none is selected yet, so the call does not depend on Start or
    // Update having run. The flag only takes effect through ReleaseGear.
    if (!selectedCar) {
        if (!theCS)
            theCS = game_object().GetComponent<vehicle::CurrentBike>();
        if (theCS)
            selectedCar = theCS->currentBike;
    }
    stopSelectedCar = flag;
}

void Selected_Car_UI::ExtremeReset() {
    if (!selectedCar)
        TakeCurrentBike();
    if (!selectedCar || !theCS)
        return;
    engine::Transform& bike = selectedCar->transform();
    engine::Transform* point = theMM ? theMM->FindClosestTransform(bike.position()) : nullptr;
    // Without a network the nearest road point is the bike's own spot at ground level.
    const engine::Vec3 own = bike.position();
    // With no road point, a bike at (12, 5, -3) is put at (12, 0, -3) and keeps its own heading.
    const engine::Vec3 p = point ? point->position() : engine::Vec3{own.x, 0, own.z};
    const engine::Vec3 euler = point ? point->euler_angles() : bike.euler_angles();
    // If the bike could not be placed, the air timer is left running as it was.
    if (!theCS->PutBikeOnFixedPosition(*selectedCar, p, euler))
        return;
    // Looked up on the bike itself, because selectedCarIAC may be out of date when StopControls
    // chose the bike.
    In_Air_Controls* iac = selectedCar->game_object().GetComponent<In_Air_Controls>();
    if (iac)
        iac->ResetAirTimer();
}

// Common exit for race actions. A missing bike selection or an operation nobody accepts is only
// logged, so callers carry on with their next step either way.
void Selected_Car_UI::RaceOperation(std::string_view name) {
    if (!theCS || !theCS->CallRaceOperation(name))
        engine::Log::Error("No race operation " + std::string(name) + " for the current bike");
}

void Selected_Car_UI::StartRace() {
    RaceOperation("ConfirmRaceStart");
}
void Selected_Car_UI::RejectRace() {
    RaceOperation("RejectRaceStart");
}
void Selected_Car_UI::OK_Race_Complete() {
    RaceOperation("OKCompletedRace");
}
void Selected_Car_UI::Retry_Race_Complete() {
    RaceOperation("RetryCompletedRace");
    // Closing the menu this way also sets the time scale back to 1 and turns the bike sounds on
    // again.
    ShowPauseUI(false);
}

void Selected_Car_UI::NextRace() {
    auto* store = world().Get<engine::KeyValueStore>();
    // Once the rating is done, or with no store to ask, the race always moves on without a prompt.
    if (!store || store->GetInt(economy::keys::kRatingDone) == 1) {
        RaceOperation("NextRace");
        return;
    }
    const int done = store->GetInt(economy::keys::kModeComplete);
    engine::Log::Info("ModeComplete " + std::to_string(done));
    if (done == 1 || done > 4) {
        // The rider presses next again once the prompt is answered.
        Show(RatingPrompt, true);
        // The value 2 meets neither condition above, so the next press goes through, and the
        // prompt stays away until the counter passes 4.
        store->SetInt(economy::keys::kModeComplete, 2);
        return;
    }
    RaceOperation("NextRace");
}

void Selected_Car_UI::GoHome() {
    world().LoadScene(kGarageScene);
}

void Selected_Car_UI::Home() {
    // Sent before the scene change, while the current race can still receive it.
    RaceOperation("ResetTime");
    GoHome();
}

void Selected_Car_UI::HomeComplete() {
    RaceOperation("ResetTime");
    if (auto* store = world().Get<engine::KeyValueStore>()) {
        const int done = store->GetInt(economy::keys::kModeComplete);
        if (done == 1 || done > 4) {
            // The rating request is left in the store for the garage scene, because this scene is
            // about to be replaced.
            store->SetInt(economy::keys::kShowRateusOnGarage, 1);
            store->SetInt(economy::keys::kModeComplete, 2);
        }
    }
    GoHome();
}

void Selected_Car_UI::HomePause() {
    auto* store = world().Get<engine::KeyValueStore>();
    const int exits = store ? store->GetInt(economy::keys::kPauseRateUs) : 0;
    engine::Log::Info("Show pause" + std::to_string(exits));
    RaceOperation("ResetTime");
    if (store) {
        // A stored count of 0 asks for a rating and becomes 1. Later exits raise it to 2 and then
        // 3, and at 3 it asks again and returns to 1, unless the rating is done; then it just
        // keeps counting.
        if (exits == 0 || (exits > 2 && store->GetInt(economy::keys::kRatingDone) != 1)) {
            store->SetInt(economy::keys::kShowRateusOnGarage, 1);
            store->SetInt(economy::keys::kPauseRateUs, 1);
        } else {
            store->SetInt(economy::keys::kPauseRateUs, exits + 1);
        }
    }
    GoHome();
}

void Selected_Car_UI::LeaveCurrentRace() {
    RaceOperation("LeaveCurrentRace");
    Show(pauseUI, false);
    ShowCheckpointUI(false);
    ShowParkourUI(false);
    ShowDriftUI(false);
}

// Turns a level number into one counted from 1 within its mode: level 10 in mode 1, level 0 in
// mode 2 and level 25 in mode 3 each give "LVL.01". Other modes show the number unchanged.
std::string Selected_Car_UI::LevelText(int mode, int level) {
    int n = level;
    if (mode == 1)
        n = level - 9;
    else if (mode == 2)
        n = level + 1;
    else if (mode == 3)
        n = level - 24;
    // Four characters of prefix, up to eleven for a 32-bit int with its sign and the terminator
    // fill exactly 16.
    char text[16];
    std::snprintf(text, sizeof text, "LVL.%02d", n);
    return text;
}

void Selected_Car_UI::SetBikeSounds(bool off) {
    if (theSM)
        theSM->SetBikeSoundsOff(off);
}

void Selected_Car_UI::ShowPauseUI(bool flag) {
    Show(pauseUI, flag);
    if (flag) {
        world().time().time_scale = kPausedTimeScale;
        if (theSM)
            theSM->DullBGToSpecific(kPauseCutOff);
        SetBikeSounds(true);
        const vehicle::RaceStatus race = theCS ? theCS->CurrentRaceStatus() : vehicle::RaceStatus{};
        // Mode 0 is the free ride. The three menu variants exclude each other, and the level
        // number belongs to the normal one alone.
        const bool normal = race.playerInRace && race.selectedMode != 0;
        const bool free_ride = race.playerInRace && race.selectedMode == 0;
        Show(pause_In_Race_Normal, normal);
        Show(pause_InRace_FreeRoam, free_ride);
        Show(pause_NotInRace, !race.playerInRace);
        ShowLabel(levelNumberTxt, normal);
        if (normal)
            SetText(levelNumberTxt, LevelText(race.selectedMode, race.levelChoice));
    } else {
        world().time().time_scale = 1;
        if (theSM)
            theSM->highPassAppliedOnBG = false;
        SetBikeSounds(false);
    }
}

void Selected_Car_UI::OnApplicationPause(bool paused) {
    if (!paused)
        return;
    // A lose or end screen already holds the rider's next choice, so the pause menu is not opened
    // over it.
    for (const Panel& p : {checkpointLose_Screen, driftLose_Screen, raceEndPrompt_Checkpoint,
                           raceEndPrompt_Drift, raceEndPrompt_Parkour})
        if (Shown(p))
            return;
    // The rider left the app to watch the skip advert.
    if (SkipvideoWatch)
        return;
    ShowPauseUI(true);
}

void Selected_Car_UI::ResetCar() {
    RaceOperation("PutVehicleOnLastCheckpoint");
    if (selectedCarIAC)
        selectedCarIAC->ResetAirTimer();
}

// Registers the callback by name, once, before the advert is requested, so that it is in place
// when the reward arrives. The name must also be in the table of CallOperation.
void Selected_Car_UI::RewardedButton(std::string_view callback) {
    if (!services::Rewarded_Ads::IsEventHandlerRegistered(callback))
        services::Rewarded_Ads::onCompletedRewarded.Add(*this, std::string(callback));
    if (theRADS)
        theRADS->ShowRewardedAd();
    else
        services::Rewarded_Ads::onCompletedRewarded.Clear();
}

void Selected_Car_UI::SkipCP() {
    if (theCS && theCS->CurrentRaceStatus().onLastCheckpoint) {
        engine::Log::Info("We are on last CP!");
        return;
    }
    RewardedButton("SkipCP_CallBack");
    // Keeps OnApplicationPause from opening the pause menu until ClearSkipVideoWatch resets it.
    SkipvideoWatch = true;
}

void Selected_Car_UI::Double_Reward() {
    RewardedButton("DoubleReward_CallBack");
}

void Selected_Car_UI::Checkpoint_Continue() {
    RewardedButton("Checkpoint_Continue_CallBack");
}

void Selected_Car_UI::Start_PhotographyMode(bool flag) {
    Show(gameUI, !flag);
    Show(photographyUI, flag);
    // On the way in, the component is enabled before its enter operation is called.
    if (thePSC)
        thePSC->SetEnabled(flag);
    if (flag) {
        if (thePSC)
            thePSC->CallOperation("Enter_PhotographyMode");
        if (theSM)
            theSM->DullBG(true);
        SetBikeSounds(true);
        if (theBikeCam)
            if (auto* cam = theBikeCam->game_object().GetComponent<engine::Camera>())
                cam->culling_mask = theBikeCam->EverythingMask;
    } else {
        if (thePSC)
            thePSC->CallOperation("Exit_PhotographyMode");
        if (theSM)
            theSM->highPassAppliedOnBG = false;
        SetBikeSounds(false);
    }
}

void Selected_Car_UI::ShowTutorial() {
    tutProgress = 0;
    Show(tutorialInterface, true);
    // Part one stays hidden until StartTutorial has waited, so the interface comes up first
    // without it.
    Show(part1, false);
    StartRoutine(StartTutorial());
}

engine::Routine Selected_Car_UI::StartTutorial() {
    // The wait runs in real time, and the time scale changes only afterwards, together with part
    // one appearing.
    co_await engine::WaitRealSeconds(kTutorialDelay);
    world().time().time_scale = kPausedTimeScale;
    Show(part1, true);
    SetText(nextBTNText, "NEXT");
}

void Selected_Car_UI::Next_Tutorial() {
    // tutProgress is the part on screen, counted from 0. Each press swaps that part for the next,
    // and the value 3 means finished, so further presses do nothing.
    switch (tutProgress) {
        case 0:
            Show(part1, false);
            Show(part2, true);
            tutProgress = 1;
            break;
        case 1:
            Show(part2, false);
            Show(part3, true);
            tutProgress = 2;
            SetText(nextBTNText, "FINISH");
            break;
        case 2:
            Show(part3, false);
            Show(tutorialInterface, false);
            if (auto* store = world().Get<engine::KeyValueStore>())
                store->SetInt(economy::keys::kTutorial, 1);
            tutProgress = 3;
            world().time().time_scale = 1;
            break;
        default:
            break;
    }
}

void Selected_Car_UI::EnableStars(int n) {
    services::RateUs* rate =
        RatingPrompt ? RatingPrompt->GetComponent<services::RateUs>() : nullptr;
    if (rate)
        for (int i = 0; i < static_cast<int>(rate->stars.size()); ++i)
            if (rate->stars[i])
                rate->stars[i]->sprite = i < n ? rate->GoldStar : rate->blankStar;
    if (auto* store = world().Get<engine::KeyValueStore>())
        store->SetInt(economy::keys::kRateStar, n);
}

// With true this opens the prompt unless a rating was already given. With false it submits the
// chosen stars: up to 3 go to feedback by mail, more open the store page.
void Selected_Car_UI::RatePrompt(bool flag) {
    auto* store = world().Get<engine::KeyValueStore>();
    const int done = store ? store->GetInt(economy::keys::kRatingDone) : 0;
    engine::Log::Info(std::string("Called - ") + (flag ? "True" : "False") + " data" +
                      std::to_string(done));
    if (flag) {
        if (done != 1)
            Show(RatingPrompt, true);
        return;
    }
    const int stars = store ? store->GetInt(economy::keys::kRateStar) : 0;
    // No stars chosen leaves the prompt open. A missing store also reads as 0 and returns here,
    // which is why the store can be used unchecked at the end.
    if (stars == 0)
        return;
    if (stars <= 3) {
        SendEmail();
    } else if (auto* app = world().Get<engine::AppServices>()) {
        const services::ServiceSettings defaults;
        const auto* settings = world().Get<services::ServiceSettings>();
        app->OpenUrl((settings ? *settings : defaults).StorePageUrl());
    }
    Show(RatingPrompt, false);
    store->SetInt(economy::keys::kRatingDone, 1);
}

std::string Selected_Car_UI::MyEscapeURL(std::string_view text) {
    std::string escaped = engine::EscapeUrl(text);
    std::string out;
    for (char c : escaped) {
        // A plus sign stands for a space only in form encoding, and a mail link may show it
        // literally, so it becomes %20: "a+b" turns into "a%20b".
        if (c == '+')
            out += "%20";
        else
            out += c;
    }
    return out;
}

void Selected_Car_UI::SendEmail() {
    auto* store = world().Get<engine::KeyValueStore>();
    const int stars = store ? store->GetInt(economy::keys::kRateStar) : 0;
    // The star count is read from the store, so EnableStars must have saved it first.
    subjectMsg = "User Feedback - " + std::to_string(stars) + " Star";
    subject = MyEscapeURL(subjectMsg);
    body = MyEscapeURL("");
    if (auto* app = world().Get<engine::AppServices>())
        app->OpenUrl("mailto:" + email + "?subject=" + subject + "&body=" + body);
}

void Selected_Car_UI::NoThanks() {
    // Nothing is stored, so the prompt can come up again later.
    Show(RatingPrompt, false);
}

// Rewarded-advert callbacks: the race manager pays what the video earned.
void Selected_Car_UI::SkipCP_CallBack() {
    RaceOperation("SkipCPForParkour");
}
void Selected_Car_UI::DoubleReward_CallBack() {
    RaceOperation("Double_Rewarded_Ad");
}
void Selected_Car_UI::Checkpoint_Continue_CallBack() {
    RaceOperation("Continue_CP_Mode");
}
void Selected_Car_UI::ClearSkipVideoWatch() {
    SkipvideoWatch = false;
}

// These names are the strings given to RewardedButton and to the advert event, so renaming an
// entry means changing both places.
bool Selected_Car_UI::CallOperation(std::string_view name) {
    static constexpr engine::Operation<Selected_Car_UI> kOperations[] = {
        {"ExtremeReset", &Selected_Car_UI::ExtremeReset},
        {"ResetCar", &Selected_Car_UI::ResetCar},
        {"SkipCP_CallBack", &Selected_Car_UI::SkipCP_CallBack},
        {"DoubleReward_CallBack", &Selected_Car_UI::DoubleReward_CallBack},
        {"Checkpoint_Continue_CallBack", &Selected_Car_UI::Checkpoint_Continue_CallBack},
        {"ClearSkipVideoWatch", &Selected_Car_UI::ClearSkipVideoWatch},
        {"Next_Tutorial", &Selected_Car_UI::Next_Tutorial},
        {"NoThanks", &Selected_Car_UI::NoThanks},
        {"SendEmail", &Selected_Car_UI::SendEmail},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace hud
