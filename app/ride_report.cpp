#include "app/ride_report.h"

#include <cmath>

#include "ai/ai_movement.h"
#include "ai/ai_path.h"
#include "economy/player_wallet.h"
#include "engine/core/json.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "hud/race_start_effect.h"
#include "hud/selected_car_ui.h"
#include "races/car_selection.h"
#include "races/checkpoint_resetter.h"
#include "vehicle/bike_control.h"

namespace app {

void RideRecorder::FixedUpdate() {
    // Looked up once per scene, not every step: a scene search visits thousands of objects.
    if (!selection_)
        selection_ = world().FindFirst<races::Car_Selection>();
    vehicle::BikeControl* bike = selection_ ? selection_->currentBike.get() : nullptr;
    if (!bike)
        return;
    engine::Vec3 p = bike->transform().position();
    if (has_last_) {
        engine::Vec3 d = p - last_;
        d.y = 0;
        report_.distance += d.Length();
    }
    last_ = p;
    has_last_ = true;
    report_.position = p;
    // Over the ground while riding: a fall, a bounce at the spawn or a crashed wreck's jitter is
    // no speed the rider reached.
    report_.speed = bike->groundSpeed;
    report_.max_speed = std::max(report_.max_speed, bike->groundSpeed);
    report_.gear = bike->currentGear;
    report_.nitro = bike->NoS;
    if (bike->crash && !was_crashed_)
        ++report_.crashes;
    was_crashed_ = bike->crash;
    report_.seconds = static_cast<float>(world().time().time_since_level_load());
    report_.bike = bike->game_object().name;
    const races::Checkpoint_Resetter* cr = bike->theCR.get();
    const bool offered =
        cr && cr->raceStartPrompt && cr->raceStartPrompt->active_self() && cr->raceStartRewardAmt;
    report_.offer = offered ? cr->raceStartRewardAmt->text : "";
    if (const auto* rider = bike->game_object().GetComponent<ai::AI_Movement>();
        rider && rider->myPath) {
        report_.autopilot_route = rider->myPath->game_object().name;
        report_.autopilot_node = rider->currentIndex;
        report_.autopilot_nodes = rider->endIndex;
        report_.autopilot_completed = rider->completedRace;
    }
}

void RideRecorder::LateUpdate() {
    if (const economy::Player_Wallet* wallet = economy::Player_Wallet::instance.get())
        report_.wallet = wallet->money();
    RecordHud();
}

void RideRecorder::RecordHud() {
    if (!ui_)
        ui_ = world().FindFirst<hud::Selected_Car_UI>();
    if (!ui_)
        return;
    const hud::Selected_Car_UI& ui = *ui_;
    RideReport::Hud& out = report_.hud ? *report_.hud : report_.hud.emplace(RideReport::Hud{});
    auto shown = [](const engine::Ref<engine::GameObject>& p) {
        return p && p->active_in_hierarchy();
    };
    const std::pair<const char*, const engine::Ref<engine::GameObject>*> panels[] = {
        {"raceStartPrompt", &ui.raceStartPrompt},
        {"countDownScreen", &ui.countDownScreen},
        {"allCheckpointModeUI",
         ui.allCheckpointModeUI.empty() ? nullptr : &ui.allCheckpointModeUI[0]},
        {"allParkoutUI", ui.allParkoutUI.empty() ? nullptr : &ui.allParkoutUI[0]},
        {"allDriftModeUI", ui.allDriftModeUI.empty() ? nullptr : &ui.allDriftModeUI[0]},
        {"pauseUI", &ui.pauseUI},
        {"tutorialInterface", &ui.tutorialInterface},
        {"RatingPrompt", &ui.RatingPrompt},
        {"photographyUI", &ui.photographyUI},
        {"raceEndPrompt_FreeRoam", &ui.raceEndPrompt_FreeRoam},
        {"raceEndPrompt_Checkpoint", &ui.raceEndPrompt_Checkpoint},
        {"raceEndPrompt_Parkour", &ui.raceEndPrompt_Parkour},
        {"raceEndPrompt_Drift", &ui.raceEndPrompt_Drift},
        {"checkpointLose_Screen", &ui.checkpointLose_Screen},
        {"driftLose_Screen", &ui.driftLose_Screen},
        {"wrongSideDrift", &ui.wrongSideDrift},
    };
    out.shown.clear();
    for (auto& [name, panel] : panels)
        if (panel && shown(*panel))
            out.shown.push_back(name);
    const hud::Race_Start_Effect* effect =
        shown(ui.countDownScreen) ? ui.countDownScreen->GetComponent<hud::Race_Start_Effect>()
                                  : nullptr;
    const engine::ui::Text* beat = effect ? effect->countDownTxt.get() : nullptr;
    const std::string text = beat && beat->game_object().active_in_hierarchy() ? beat->text : "";
    if (!text.empty() && text != last_countdown_)
        out.countdown.push_back(text);
    last_countdown_ = text;
    const bool timer_shown = ui.timerText && ui.timerText->game_object().active_in_hierarchy();
    out.timer = timer_shown ? ui.timerText->text : "";
    const bool count_shown = ui.checkpointsCollectedText &&
                             ui.checkpointsCollectedText->game_object().active_in_hierarchy();
    out.checkpoints = count_shown ? ui.checkpointsCollectedText->text : "";
    // The place as the label last showed it: a lost race takes the label away.
    if (ui.Position_player && ui.Position_player->game_object().active_in_hierarchy())
        out.place = ui.Position_player->text;
    const vehicle::BikeControl* bike = selection_ ? selection_->currentBike.get() : nullptr;
    out.race_timer = bike && bike->theCR ? bike->theCR->raceTimer : 0;
}

std::string RideReportJson(const RideReport& r) {
    // Rounded so that the text, not float noise, is what two identical rides share.
    auto round3 = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
    engine::Json j;
    j["bike"] = r.bike;
    j["seconds"] = round3(r.seconds);
    j["position"] = {round3(r.position.x), round3(r.position.y), round3(r.position.z)};
    j["speed"] = round3(r.speed);
    j["max_speed"] = round3(r.max_speed);
    j["gear"] = r.gear;
    j["nitro"] = round3(r.nitro);
    j["crashes"] = r.crashes;
    j["distance"] = round3(r.distance);
    j["offer"] = r.offer;
    j["wallet"] = r.wallet ? engine::Json(*r.wallet) : engine::Json(nullptr);
    if (!r.autopilot_route.empty())
        j["autopilot"] = {{"route", r.autopilot_route},
                          {"node", r.autopilot_node},
                          {"nodes", r.autopilot_nodes},
                          {"completed", r.autopilot_completed}};
    if (r.hud) {
        engine::Json hud;
        hud["shown"] = engine::Json::array();
        for (auto& name : r.hud->shown) hud["shown"].push_back(name);
        hud["countdown"] = engine::Json::array();
        for (auto& text : r.hud->countdown) hud["countdown"].push_back(text);
        hud["timer"] = r.hud->timer;
        hud["checkpoints"] = r.hud->checkpoints;
        hud["place"] = r.hud->place;
        hud["race_timer"] = round3(r.hud->race_timer);
        j["hud"] = std::move(hud);
    }
    return j.dump(2) + "\n";
}

}  // namespace app
