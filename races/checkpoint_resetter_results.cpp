// The result of a finished race, its payment and the operations of the result screens.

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
constexpr int kGarageScene = 1;
// Real seconds before the first star, and between two stars.
constexpr float kFirstStarWait = 1;
constexpr float kNextStarWait = 0.6f;
// Repeat finishes pay a quarter of the completion reward; the bonuses always pay a quarter.
constexpr int32_t kShare = 4;

void Show(const engine::Ref<engine::GameObject>& o, bool flag) {
    if (o)
        o->SetActive(flag);
}
void SetText(const engine::Ref<engine::ui::Text>& label, std::string text) {
    if (label)
        label->text = std::move(text);
}
}  // namespace

void Checkpoint_Resetter::Pay(int32_t coins) {
    if (economy::Player_Wallet* wallet = economy::Player_Wallet::instance.get()) {
        wallet->AddToWallet(coins);
        lastRace.coins += coins;
    }
}

bool Checkpoint_Resetter::HasNextLevel(int level) const {
    const int next = level + 1;
    const int starts = theWOM ? static_cast<int>(theWOM->allStartPositions.size()) : kLevelCount;
    return next < starts && ModeOfLevel(level) != gameModes::freeRoam &&
           ModeOfLevel(next) == ModeOfLevel(level);
}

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
        Show(raceNextBTN_Checkpoint, HasNextLevel(holder->levelChoice));
        Show(raceEndPrompt_Checkpoint, true);
        ConfigureCPData();
    } else if (holder->gameMode == gameModes::AIRace) {
        Show(raceNextBTN_DriftMode, HasNextLevel(holder->levelChoice));
        Show(raceEndPrompt_Drift, true);
        ConfigureAIRaceData();
    }
    if (theSCUI) {
        theSCUI->ShowParkourUI(false);
        theSCUI->ShowCheckpointUI(false);
        theSCUI->ShowDriftUI(false);
    }
    raceTimer = 0;
    if (theIAC)
        theIAC->SetEnabled(true);
}

struct Checkpoint_Resetter::ResultScreen {
    std::string_view level_log;
    std::string_view time_log;
    // Without the best-time store the result cannot have come from the garage: logged as an
    // error, the best label left as it was.
    bool needs_best_times = false;
    engine::ui::Text* time = nullptr;
    engine::ui::Text* best = nullptr;
    engine::ui::Text* completion = nullptr;
    engine::ui::Text* no_reset = nullptr;
    engine::ui::Text* no_nitro = nullptr;
    engine::ui::Text* level = nullptr;
    engine::ui::Text* total = nullptr;
    engine::ui::Text* doubled = nullptr;
    engine::GameObject* claim = nullptr;
};

void Checkpoint_Resetter::ConfigureCPData() {
    hud::Selected_Car_UI* ui = theSCUI.get();
    ConfigureResult({.level_log = "Getting data for level : ",
                     .time_log = "Race time;",
                     .time = ui ? ui->completionTimeCPTxt.get() : nullptr,
                     .best = ui ? ui->bestCompletionTimeCPTxt.get() : nullptr,
                     .completion = ui ? ui->completionRewardCPTxt.get() : nullptr,
                     .no_reset = ui ? ui->noDamageTxt.get() : nullptr,
                     .no_nitro = ui ? ui->driftTimeRewardTxt.get() : nullptr,
                     .level = ui ? ui->CP_Level_num_txt.get() : nullptr,
                     .total = ui ? ui->totalRewardCPTxt.get() : nullptr,
                     .doubled = ui ? ui->doubleRewardTxt_CP.get() : nullptr,
                     .claim = ui ? ui->claim2x_CP.get() : nullptr});
    StartRoutine(GiveStars_CP());
}

void Checkpoint_Resetter::ConfigureAIRaceData() {
    hud::Selected_Car_UI* ui = theSCUI.get();
    ConfigureResult({.level_log = "Getting data for drift level : ",
                     .time_log = "Race",
                     .needs_best_times = true,
                     .time = ui ? ui->driftPointsTxt.get() : nullptr,
                     .best = ui ? ui->bestDriftPointsTxt.get() : nullptr,
                     .completion = ui ? ui->completionRewardDriftTxt.get() : nullptr,
                     .no_reset = ui ? ui->noDamageDriftRewardTxt.get() : nullptr,
                     .no_nitro = ui ? ui->noNOSDriftRewardTxt.get() : nullptr,
                     .level = ui ? ui->AI_Level_num_txt.get() : nullptr,
                     .total = ui ? ui->totalRewardDriftTxt.get() : nullptr,
                     .doubled = ui ? ui->doubleRewardTxt_Drift.get() : nullptr,
                     .claim = ui ? ui->claim2x_Drift.get() : nullptr});
    StartRoutine(GiveStars_AIRace());
}

// NOLINTNEXTLINE(readability-function-size): one pass down the result screen, label by label
void Checkpoint_Resetter::ConfigureResult(const ResultScreen& screen) {
    const int level = theWOM ? theWOM->lastPlayedLevel : raceLevel;
    engine::Log::Info(std::string(screen.level_log) + std::to_string(level));
    totalReward = 0;
    rewardDoubled = false;
    if (auto* store = world().Get<engine::KeyValueStore>())
        store->SetInt(economy::keys::kModeComplete,
                      store->GetInt(economy::keys::kModeComplete) + 1);
    const std::string finish = GetTimeFromFloat(raceTimer);
    if (screen.time)
        screen.time->text = finish;

    bool first = true;
    std::optional<std::string> best_text = finish;
    if (Best_Times* times = Best_Times::instance.get()) {
        const std::optional<float> best = StoredBestTime(level);
        first = !best;
        if (!best || raceTimer <= *best) {
            times->SetTimeForLevel(level, raceTimer);
        } else {
            best_text = GetTimeFromFloat(*best);
        }
        lastRace.best_time_after = StoredBestTime(level);
    } else if (screen.needs_best_times) {
        engine::Log::Error("Its impossible to be here!");
        best_text.reset();
    }
    const hud::RewardClass* reward = theGR ? theGR->Record(level) : nullptr;
    const hud::RewardClass none;
    const hud::RewardClass& r = reward ? *reward : none;
    const int32_t completion = first ? r.completionReward : r.completionReward / kShare;
    const hud::DataCollector* stats = theDC.get();
    const int32_t no_reset = stats && stats->noOfResets == 0 ? r.secondaryReward / kShare : 0;
    const int32_t no_nitro = stats && !stats->usedNOSLastRace ? r.tertiaryReward / kShare : 0;
    totalReward = completion + no_reset + no_nitro;

    auto set = [](engine::ui::Text* label, std::string text) {
        if (label)
            label->text = std::move(text);
    };
    if (best_text)
        set(screen.best, *best_text);
    set(screen.completion, std::to_string(completion));
    set(screen.no_reset, std::to_string(no_reset));
    set(screen.no_nitro, std::to_string(no_nitro));
    set(screen.level, LevelLabel(level));
    set(screen.total, std::to_string(totalReward));
    if (screen.doubled)
        screen.doubled->game_object().SetActive(false);
    if (screen.claim)
        screen.claim->SetActive(true);
    Pay(totalReward);
    engine::Log::Info(std::string(screen.time_log) + finish);
    starsScored = raceTimer <= val3Stars ? 3 : raceTimer <= val2Stars ? 2 : 1;
    lastRace.stars = starsScored;
}

engine::Routine Checkpoint_Resetter::GiveStars_CP() {
    return GiveStars(theSCUI ? theSCUI->star1CP : nullptr, theSCUI ? theSCUI->star2CP : nullptr,
                     theSCUI ? theSCUI->star3CP : nullptr);
}

engine::Routine Checkpoint_Resetter::GiveStars_AIRace() {
    return GiveStars(theSCUI ? theSCUI->star1Drift : nullptr,
                     theSCUI ? theSCUI->star2Drift : nullptr,
                     theSCUI ? theSCUI->star3Drift : nullptr);
}

engine::Routine Checkpoint_Resetter::GiveStars(Panel star1, Panel star2, Panel star3) {
    engine::Log::Info("Giving " + std::to_string(starsScored) + " stars!");
    const engine::ui::Slider* volume =
        parentBike && parentBike->theGS ? parentBike->theGS->soundsSlider.get() : nullptr;
    auto show = [volume](const Panel& star) {
        if (!star)
            return;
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
    if (theSCUI &&
        (holder->gameMode == gameModes::checkpoint || holder->gameMode == gameModes::AIRace)) {
        const bool ai = holder->gameMode == gameModes::AIRace;
        engine::ui::Text* doubled =
            (ai ? theSCUI->doubleRewardTxt_Drift : theSCUI->doubleRewardTxt_CP).get();
        if (doubled) {
            doubled->text = std::to_string(2 * totalReward);
            doubled->game_object().SetActive(true);
        }
        Show(ai ? theSCUI->claim2x_Drift : theSCUI->claim2x_CP, false);
    }
    Pay(totalReward);
    engine::Log::Info("We claimed the double reward!");
}

void Checkpoint_Resetter::OKCompletedRace() {
    StartOfNewRace();
    Show(tempRaceObj, false);
    if (theIAC)
        theIAC->ResetAirTimer();
    if (theSM)
        theSM->StartNonEventMusic();
    ResetTime();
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

void Checkpoint_Resetter::NextRace() {
    InterLevelInfo* holder = InterLevelInfo::instance.get();
    if (!holder || !HasNextLevel(holder->levelChoice)) {
        engine::Log::Error("No next level to start");
        return;
    }
    StartOfNewRace();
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
