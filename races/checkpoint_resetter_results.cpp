// The result of a finished race, its payment and the operations of the result screens.

#include <cstdio>
#include <string>

#include "economy/player_wallet.h"
#include "economy/stored_keys.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/key_value_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "hud/data_collector.h"
#include "hud/get_rewards.h"
#include "hud/in_air_controls.h"
#include "hud/selected_car_ui.h"
#include "races/best_times.h"
#include "races/car_selection.h"
#include "races/checkpoint_resetter.h"
#include "races/game_modes.h"
#include "races/inter_level_info.h"
#include "races/world_objects_manager.h"
#include "services/game_settings.h"
#include "services/sound_manager.h"
#include "vehicle/bike_control.h"

namespace races {
namespace {
// Scene index that OKCompletedRace loads when the race was started as an event and not as a free
// ride.
constexpr int kGarageScene = 1;
// Real seconds before the first star, and between two stars.
constexpr float kFirstStarWait = 1;
constexpr float kNextStarWait = 0.6f;
// Repeat finishes pay a quarter of the completion reward; the bonuses always pay a quarter.
constexpr int32_t kShare = 4;

using engine::Show;
// An empty label is skipped, so a result can be worked out and paid with some or all of its labels
// absent.
void SetText(const engine::Ref<engine::ui::Text>& label, std::string text) {
    if (label)
        label->text = std::move(text);
}
}  // namespace

// The race record grows only together with the wallet: without a wallet neither changes, so
// lastRace.coins holds what was really credited. A doubled reward comes through here a second time
// and adds to the same record.
void Checkpoint_Resetter::Pay(int32_t coins) {
    if (economy::Player_Wallet* wallet = economy::Player_Wallet::instance.get()) {
        wallet->AddToWallet(coins);
        lastRace.coins += coins;
    }
}

// A next level must exist and share this level's mode, so the last level of a mode has none, and
// free roam never has one. The range test comes first in the condition, so ModeOfLevel is not
// asked about a level past the end.
bool Checkpoint_Resetter::HasNextLevel(int level) const {
    const int next = level + 1;
    const int starts = theWOM ? static_cast<int>(theWOM->allStartPositions.size()) : kLevelCount;
    return next < starts && ModeOfLevel(level) != gameModes::freeRoam &&
           ModeOfLevel(next) == ModeOfLevel(level);
}

// Runs the result from the finish to the screen. After the wait it picks the panel by game mode;
// the three event modes go through their Configure method, which calls ConfigureResult to work out
// and pay the reward and then starts the stars. Free roam skips all that and pays the fixed
// lastReward, with no best time and no stars.
engine::Routine Checkpoint_Resetter::Waited_RaceWin(float f) {
    co_await engine::WaitSeconds(f);
    const InterLevelInfo* holder = InterLevelInfo::instance.get();
    if (!holder || holder->gameMode == gameModes::freeRoam) {
        Show(raceEndPrompt_FreeRoam, true);
        SetText(freeRoamRewardTxt, std::to_string(lastReward));
        // Without the garage's holder this is a test run of the scene: nothing is paid.
        if (holder)
            Pay(lastReward);
    } else if (holder->gameMode == gameModes::checkpoint) {
        // NextRace repeats this test on the same levelChoice, so the button is offered only where
        // the press would be accepted.
        Show(raceNextBTN_Checkpoint, HasNextLevel(holder->levelChoice));
        Show(raceEndPrompt_Checkpoint, true);
        ConfigureCPData();
    } else if (holder->gameMode == gameModes::AIRace) {
        Show(raceNextBTN_DriftMode, HasNextLevel(holder->levelChoice));
        Show(raceEndPrompt_Drift, true);
        ConfigureAIRaceData();
    } else if (holder->gameMode == gameModes::parkour) {
        Show(raceNextBTN_Parkour, HasNextLevel(holder->levelChoice));
        Show(raceEndPrompt_Parkour, true);
        ConfigureParkourData();
    }
    if (theSCUI) {
        theSCUI->ShowParkourUI(false);
        theSCUI->ShowCheckpointUI(false);
        theSCUI->ShowDriftUI(false);
    }
    // This must stay after the Configure calls: they read raceTimer for the shown time, the best
    // time and the stars. The star routine may run on afterwards because it uses the stored
    // starsScored.
    raceTimer = 0;
    if (theIAC)
        theIAC->SetEnabled(true);
}

void Checkpoint_Resetter::ConfigureCPData() {
    const int level = theWOM ? theWOM->lastPlayedLevel : raceLevel;
    engine::Log::Info("Getting data for level : " + std::to_string(level));
    ResultScreen screen;
    // The labels are matched to ResultScreen by position, not by name, so the order here decides
    // which amount each label shows. With no UI the screen stays empty, yet the reward is still
    // worked out and paid.
    if (hud::Selected_Car_UI* ui = theSCUI.get())
        screen = {ui->completionTimeCPTxt, ui->bestCompletionTimeCPTxt, ui->completionRewardCPTxt,
                  ui->noDamageTxt,         ui->driftTimeRewardTxt,      ui->CP_Level_num_txt,
                  ui->totalRewardCPTxt,    ui->doubleRewardTxt_CP,      ui->claim2x_CP};
    ConfigureResult(screen, level, ThirdBonus::kNoNitro);
    engine::Log::Info("Race time;" + GetTimeFromFloat(raceTimer));
    // Started after ConfigureResult because the routine reads the starsScored set there.
    StartRoutine(GiveStars_CP());
}

void Checkpoint_Resetter::ConfigureParkourData() {
    const int level = theWOM ? theWOM->lastPlayedLevel : raceLevel;
    ResultScreen screen;
    if (hud::Selected_Car_UI* ui = theSCUI.get())
        screen = {ui->completionTimeParkourTxt,
                  ui->bestCompletionTimeParkourTxt,
                  ui->completionRewardParkourTxt,
                  ui->noResetTxt,
                  ui->airTimeRewardTxt,
                  ui->Parkour_Level_txt,
                  ui->totalRewardParkourTxt,
                  ui->doubleRewardTxt_Parkour,
                  ui->claim2x_Parkour};
    // Parkour differs from the other two modes in its third bonus, which pays for time in the air
    // instead of for leaving the nitro alone.
    ConfigureResult(screen, level, ThirdBonus::kAirTime);
    StartRoutine(GiveStars_Parkour());
}

void Checkpoint_Resetter::ConfigureAIRaceData() {
    const int level = theWOM ? theWOM->lastPlayedLevel : raceLevel;
    engine::Log::Info("Getting data for drift level : " + std::to_string(level));
    ResultScreen screen;
    if (hud::Selected_Car_UI* ui = theSCUI.get())
        screen = {
            ui->driftPointsTxt,         ui->bestDriftPointsTxt,    ui->completionRewardDriftTxt,
            ui->noDamageDriftRewardTxt, ui->noNOSDriftRewardTxt,   ui->AI_Level_num_txt,
            ui->totalRewardDriftTxt,    ui->doubleRewardTxt_Drift, ui->claim2x_Drift};
    // Without the best-time store the result cannot have come from the garage: the best label
    // is left as it was.
    if (!Best_Times::instance) {
        engine::Log::Error("Its impossible to be here!");
        // An empty reference makes SetText pass over the best label.
        screen.best = {};
    }
    ConfigureResult(screen, level, ThirdBonus::kNoNitro);
    engine::Log::Info("Race" + GetTimeFromFloat(raceTimer));
    StartRoutine(GiveStars_AIRace());
}

// Works out one finish for every event mode: it stores the best time, adds up the three reward
// parts, fills the labels, pays, and sets the star count. It pays each time it is called, so it
// must run once per finish. Clearing rewardDoubled opens the advert claim again for this new
// total.
void Checkpoint_Resetter::ConfigureResult(const ResultScreen& screen, int level, ThirdBonus third) {
    totalReward = 0;
    rewardDoubled = false;
    // Counts every event finish, repeats included, not the number of different levels completed.
    if (auto* store = world().Get<engine::KeyValueStore>())
        store->SetInt(economy::keys::kModeComplete,
                      store->GetInt(economy::keys::kModeComplete) + 1);
    const std::string finish = GetTimeFromFloat(raceTimer);
    SetText(screen.time, finish);

    // Without a best-time store this stays true, so the finish is paid as a first one.
    bool first = true;
    std::string best_text = finish;
    if (Best_Times* times = Best_Times::instance.get()) {
        // Read before the new time is stored; afterwards a first finish could no longer be told
        // from a repeat.
        const std::optional<float> best = StoredBestTime(level);
        first = !best;
        // The best label starts as this finish and changes only if the stored time is faster. With
        // 60 s stored, a 58 s run is saved and shown as the best, while a 65 s run leaves 60 s in
        // both places.
        if (!best || raceTimer <= *best) {
            times->SetTimeForLevel(level, raceTimer);
        } else {
            best_text = GetTimeFromFloat(*best);
        }
        lastRace.best_time_after = StoredBestTime(level);
    }
    // A level without a reward record falls back to a default-constructed one, so the sums below
    // need no null checks.
    const hud::RewardClass* reward = theGR ? theGR->Record(level) : nullptr;
    const hud::RewardClass none;
    const hud::RewardClass& r = reward ? *reward : none;
    const int32_t completion = first ? r.completionReward : r.completionReward / kShare;
    const hud::DataCollector* stats = theDC.get();
    // One put-back during the race loses the whole bonus, since PutBikeBack raises noOfResets.
    // Without the collected stats it is not paid either.
    const int32_t no_reset = stats && stats->noOfResets == 0 ? r.secondaryReward / kShare : 0;
    int32_t bonus = 0;
    std::string bonus_text = "0";
    if (third == ThirdBonus::kNoNitro) {
        bonus = stats && !stats->usedNOSLastRace ? r.tertiaryReward / kShare : 0;
        bonus_text = std::to_string(bonus);
    } else if (stats && stats->totalAirTimeLastRace > 0) {
        // A quarter of the reward for every whole second in the air.
        const float air = stats->totalAirTimeLastRace;
        // The division comes first and both steps drop fractions. A reward of 502 gives 125 a
        // second, so 3.96 s in the air pays 3 * 125 = 375, while the label rounds the time and
        // reads "375 (4.0s)".
        bonus = r.tertiaryReward / kShare * static_cast<int32_t>(air);
        char tenths[32];
        std::snprintf(tenths, sizeof tenths, "%.1f", static_cast<double>(air));
        bonus_text = std::to_string(bonus) + " (" + tenths + "s)";
    }
    // With rewards of 1000, 400 and 400 and both bonuses earned without nitro, a first finish
    // gives 1000 + 100 + 100 = 1200 and a repeat 250 + 100 + 100 = 450.
    totalReward = completion + no_reset + bonus;

    SetText(screen.best, best_text);
    SetText(screen.completion, std::to_string(completion));
    SetText(screen.no_reset, std::to_string(no_reset));
    SetText(screen.bonus, bonus_text);
    SetText(screen.level, LevelLabel(level));
    SetText(screen.total, std::to_string(totalReward));
    // Double_Rewarded_Ad may have shown this label and hidden the claim button after an earlier
    // race; both are put back here.
    if (screen.doubled)
        screen.doubled->game_object().SetActive(false);
    Show(screen.claim, true);
    Pay(totalReward);
    // The limits are inclusive and tested from the stricter one. With val3Stars at 60 and
    // val2Stars at 90, 60 s earns three stars, 75 s two and 91 s one; no finish earns fewer than
    // one.
    starsScored = raceTimer <= val3Stars ? 3 : raceTimer <= val2Stars ? 2 : 1;
    lastRace.stars = starsScored;
}

engine::Routine Checkpoint_Resetter::GiveStars_CP() {
    return theSCUI ? StarsOneByOne(theSCUI->star1CP, theSCUI->star2CP, theSCUI->star3CP)
                   : StarsOneByOne({}, {}, {});
}

engine::Routine Checkpoint_Resetter::GiveStars_Parkour() {
    return theSCUI
               ? StarsOneByOne(theSCUI->star1Parkour, theSCUI->star2Parkour, theSCUI->star3Parkour)
               : StarsOneByOne({}, {}, {});
}

engine::Routine Checkpoint_Resetter::GiveStars_AIRace() {
    return theSCUI ? StarsOneByOne(theSCUI->star1Drift, theSCUI->star2Drift, theSCUI->star3Drift)
                   : StarsOneByOne({}, {}, {});
}

// Shows the stars at 1, 1.6 and 2.2 real seconds, stopping at the number scored. The panels are
// taken by value so that the coroutine keeps its own copies across the waits.
engine::Routine Checkpoint_Resetter::StarsOneByOne(Panel star1, Panel star2, Panel star3) {
    engine::Log::Info("Giving " + std::to_string(starsScored) + " stars!");
    const engine::ui::Slider* volume =
        parentBike && parentBike->theGS ? parentBike->theGS->soundsSlider.get() : nullptr;
    auto show = [volume](const engine::Ref<engine::GameObject>& star) {
        if (!star)
            return;
        // The slider is read as each star appears, so a change made between two stars counts. The
        // volume is set before the star is switched on, so a sound starting with it already has
        // the right level.
        if (volume)
            if (auto* sound = star->GetComponent<engine::AudioSource>())
                sound->volume = volume->value();
        star->SetActive(true);
    };
    co_await engine::WaitRealSeconds(kFirstStarWait);
    show(star1);
    if (starsScored < 2)
        co_return;
    co_await engine::WaitRealSeconds(kNextStarWait);
    show(star2);
    if (starsScored != 3)
        co_return;
    co_await engine::WaitRealSeconds(kNextStarWait);
    show(star3);
}

// Pays the total a second time after a rewarded advert. ConfigureResult has already paid it once,
// so a total of 450 shows as 900 but adds only another 450 here.
void Checkpoint_Resetter::Double_Rewarded_Ad() {
    const InterLevelInfo* holder = InterLevelInfo::instance.get();
    if (!holder) {
        engine::Log::Error("This Part Of Code Should Be Unreachable!");
        return;
    }
    // The claim button goes with its first use; a second advert callback pays nothing more.
    if (rewardDoubled)
        return;
    rewardDoubled = true;
    if (hud::Selected_Car_UI* ui = theSCUI.get()) {
        auto doubled = [this](const Label& label, const Panel& claim) {
            if (label) {
                label->text = std::to_string(2 * totalReward);
                label->game_object().SetActive(true);
            }
            Show(claim, false);
        };
        if (holder->gameMode == gameModes::checkpoint)
            doubled(ui->doubleRewardTxt_CP, ui->claim2x_CP);
        else if (holder->gameMode == gameModes::parkour)
            doubled(ui->doubleRewardTxt_Parkour, ui->claim2x_Parkour);
        else if (holder->gameMode == gameModes::AIRace)
            doubled(ui->doubleRewardTxt_Drift, ui->claim2x_Drift);
    }
    Pay(totalReward);
    engine::Log::Info("We claimed the double reward!");
}

// Leaves the result and undoes what the race set up. An event returns to the garage scene, a free
// ride stays in the world and gets its start positions back; the cleanup below runs in both cases.
void Checkpoint_Resetter::OKCompletedRace() {
    StartOfNewRace();
    Show(tempRaceObj, false);
    if (theIAC)
        theIAC->ResetAirTimer();
    if (theSM)
        theSM->StartNonEventMusic();
    // Ends the slow motion that the parkour finish leaves running.
    ResetTime();
    // The reset point moves from the race's last checkpoint to where the manager is now, keeping
    // only the heading so that no lean or pitch is stored.
    lastPosition = transform().position();
    lastEulers = {0, transform().euler_angles().y, 0};
    const Car_Selection* selection = world().FindFirst<Car_Selection>();
    const bool free_ride = !selection || selection->selectedMode == 0;
    if (!free_ride)
        world().LoadScene(kGarageScene);
    else if (theWOM)
        theWOM->ShowAllStartPositions(true);
    if (raceType == race_code::kCheckpoint || raceType == race_code::kAIRace) {
        for (auto& cp : allCPs) Show(cp, false);
        CheckpointRace_RaceEnd();
    }
    if (raceType == race_code::kAIRace) {
        RemoveOpponent();
        if (myBC)
            myBC->activeControl = true;
    }
    if (theSM) {
        theSM->DullBG(false);
        theSM->SetBikeSoundsOff(false);
    }
}

// Goes straight to the next level without passing through the garage. The check comes before
// anything is changed, so a refused call leaves the result and levelChoice as they were.
void Checkpoint_Resetter::NextRace() {
    InterLevelInfo* holder = InterLevelInfo::instance.get();
    if (!holder || !HasNextLevel(holder->levelChoice)) {
        engine::Log::Error("No next level to start");
        return;
    }
    StartOfNewRace();
    // Raised before the start calls below, which are given the new level.
    holder->levelChoice += 1;
    if (theWOM) {
        switch (holder->gameMode) {
            case gameModes::AIRace:
                Show(tempRaceObj, false);
                theWOM->StartAIRace(holder->levelChoice);
                break;
            case gameModes::parkour:
                Show(tempRaceObj, false);
                theWOM->StartParkour(holder->levelChoice);
                break;
            case gameModes::checkpoint:
                theWOM->StartCheckpoint(holder->levelChoice);
                break;
            // HasNextLevel refuses free-roam levels, so there is nothing to start here.
            case gameModes::freeRoam:
                break;
        }
    }
    if (theSM) {
        theSM->DullBG(false);
        theSM->SetBikeSoundsOff(false);
    }
}

}  // namespace races
