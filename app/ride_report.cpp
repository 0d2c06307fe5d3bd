/*
 * Samples the ridden bike, its race and the HUD into one RideReport while the scene runs, and
 * turns that report into JSON text. The physics step finds the bike selection and records motion;
 * the late update reads the same selection for the race, HUD and air records, so these see no bike
 * until a physics step has found one. Most fields are overwritten by the newest sample and so
 * describe the end of the run. Distance, top speed, crashes, countdown texts, jumps and flights
 * build up over the whole ride. The JSON step reads nothing but the finished report.
 */
#include "app/ride_report.h"

#include <charconv>
#include <cmath>

#include "ai/ai_movement.h"
#include "ai/ai_path.h"
#include "economy/player_wallet.h"
#include "engine/core/json.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "hud/city_changer.h"
#include "hud/data_collector.h"
#include "hud/in_air_controls.h"
#include "hud/race_start_effect.h"
#include "hud/selected_car_ui.h"
#include "hud/zel_cam_3d_air.h"
#include "races/car_selection.h"
#include "races/checkpoint_resetter.h"
#include "races/game_modes.h"
#include "vehicle/bike_control.h"

namespace app {

// Without a current bike the step records nothing, and the report keeps the values of the last
// step that had one.
void RideRecorder::FixedUpdate() {
    // Looked up once per scene, not every step: a scene search visits thousands of objects.
    if (!selection_)
        selection_ = world().FindFirst<races::Car_Selection>();
    // Read anew each step, so a change of current bike is followed although the selection itself
    // is looked up once.
    vehicle::BikeControl* bike = selection_ ? selection_->currentBike.get() : nullptr;
    if (!bike)
        return;
    engine::Vec3 p = bike->transform().position();
    // The first sample has nothing to measure from; without this test it would add the gap between
    // an unset last_ and the spawn point.
    if (has_last_) {
        engine::Vec3 d = p - last_;
        // Only ground distance counts: a step of (3, 2, 4) adds 5, and a straight drop adds
        // nothing.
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
    // Counts the change from riding to crashed, so a crash flag that stays set for 50 steps is
    // still one crash.
    if (bike->crash && !was_crashed_)
        ++report_.crashes;
    was_crashed_ = bike->crash;
    report_.seconds = static_cast<float>(world().time().time_since_level_load());
    report_.bike = bike->game_object().name;
    const races::Checkpoint_Resetter* cr = bike->theCR.get();
    // The label is part of the test because the next statement reads its text. The offer is
    // rewritten every step, so one that has left the screen does not linger in the report.
    const bool offered =
        cr && cr->raceStartPrompt && cr->raceStartPrompt->active_self() && cr->raceStartRewardAmt;
    report_.offer = offered ? cr->raceStartRewardAmt->text : "";
    // Written only while an AI rider with a path is on the bike. If that ends, the last route and
    // node stay; if it never happens, the route stays empty and the JSON leaves the autopilot
    // block out.
    if (const auto* rider = bike->game_object().GetComponent<ai::AI_Movement>();
        rider && rider->myPath) {
        report_.autopilot_route = rider->myPath->game_object().name;
        report_.autopilot_node = rider->currentIndex;
        report_.autopilot_nodes = rider->endIndex;
        report_.autopilot_completed = rider->completedRace;
    }
}

// Copies the resetter's record of its last race over the report's, once per frame. Until a race
// has run it returns early, so the report has no race rather than a blank one.
void RideRecorder::RecordRace(const races::Checkpoint_Resetter& cr) {
    const races::Checkpoint_Resetter::RaceRecord& r = cr.lastRace;
    if (!r.ran)
        return;
    // Reuses the stored race instead of starting afresh, because finished_at has to survive from
    // frame to frame.
    RideReport::Race& out = report_.race ? *report_.race : report_.race.emplace(RideReport::Race{});
    switch (r.code) {
        case races::race_code::kParkour:
            out.mode = "parkour";
            break;
        case races::race_code::kAIRace:
            out.mode = "ai";
            break;
        default:
            out.mode = "checkpoint";
            break;
    }
    out.level = r.level;
    using State = races::Checkpoint_Resetter::RaceRecord::State;
    out.state = r.state == State::won ? "won" : r.state == State::lost ? "lost" : "running";
    out.time = r.time;
    out.stars = r.stars;
    out.coins = r.coins;
    out.best_time_before = r.best_time_before;
    out.best_time_after = r.best_time_after;
    // The place as the HUD shows it, its leading number ("1/2"); none until one is shown.
    out.place.reset();
    int place = 0;
    const std::string shown =
        r.code == races::race_code::kAIRace && cr.checkpositionTxt ? cr.checkpositionTxt->text : "";
    // Unlike the option parser, this accepts a number followed by other text: "1/2" gives 1 and
    // stops at the slash. Empty text, as in the other modes, is an error and leaves the place
    // unset.
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), place);
    if (error == std::errc() && end != shown.data())
        out.place = place;
    out.checkpoints.reset();
    // Clears a finish time left by an earlier parkour run, since the Race object is reused.
    if (r.code != races::race_code::kParkour) {
        out.finished_at.reset();
        return;
    }
    // The finish time below is taken in the first frame that sees the win and then kept. Any state
    // but won clears it, ready for the next run.
    out.checkpoints = cr.checkpointsCollected;
    // The finish slows the world to a tenth; the result follows in real time from here.
    if (r.state != State::won)
        out.finished_at.reset();
    else if (!out.finished_at)
        out.finished_at = cr.world().time().unscaled_time();
}

void RideRecorder::LateUpdate() {
    // If the wallet is gone, the last balance read stays in the report.
    if (const economy::Player_Wallet* wallet = economy::Player_Wallet::instance.get())
        report_.wallet = wallet->money();
    // Every frame, not every physics step: a lost race freezes the physics.
    const vehicle::BikeControl* bike = selection_ ? selection_->currentBike.get() : nullptr;
    if (bike && bike->theCR)
        RecordRace(*bike->theCR);
    // Comes after RecordRace, which may have created the race in this very frame.
    if (report_.race)
        report_.race->wallet = report_.wallet;
    RecordHud();
    RecordAir();
}

// Keeps two separate records of time in the air. Flights are timed here from the bike's grounded
// flag; jumps take their time and verdict from the air-time display.
void RideRecorder::RecordAir() {
    if (const hud::DataCollector* dc = hud::DataCollector::_instance.get())
        report_.stats = RideReport::Stats{dc->noOfResets, dc->totalAirTimeLastRace,
                                          dc->totalDriftTimeLastRace, dc->usedNOSLastRace};
    const float now = static_cast<float>(world().time().time_since_level_load());
    const vehicle::BikeControl* bike = selection_ ? selection_->currentBike.get() : nullptr;
    if (const auto* iac =
            bike ? bike->game_object().GetComponent<hud::In_Air_Controls>() : nullptr) {
        // While a flight is open, its seconds field holds the take-off time; it becomes the
        // landing time only in the finished entry. The armed flag is read now because it describes
        // the take-off.
        if (!iac->grounded && !flight_)
            flight_ = RideReport::Flight{now, 0, iac->startAirTimer};
        // Leaving the ground at 12.0 and landing at 12.5 stores a flight of 0.5 s at 12.5; a hop
        // from 12.0 to 12.05 is dropped. The open flight is cleared in both cases, or the next one
        // would be timed from the old take-off.
        if (iac->grounded && flight_) {
            if (now - flight_->seconds >= 0.1f)
                report_.flights.push_back({now, now - flight_->seconds, flight_->armed});
            flight_.reset();
        }
    }
    if (!air_)
        air_ = world().FindFirst<hud::ZelCam_3d_Air>();
    const hud::ZelCam_3d_Air* air = air_.get();
    if (!air)
        return;
    // The display judges a flight in the frame after it, and forgets its time as it does.
    if (air->startedAirTime) {
        // Refreshed each frame while the display is timing, so the last value seen is there once
        // it stops.
        last_air_time_ = air->airTime;
        return;
    }
    // Zero means no flight is waiting to be recorded. Resetting it at the end of this method keeps
    // one flight from being added again every frame.
    if (last_air_time_ == 0)
        return;
    RideReport::Jump jump;
    jump.seconds = now;
    jump.air_time = last_air_time_;
    jump.level = air->theDC && air->theDC->jumpedSuccessfuly;
    // The labels are read only while the pop-up is visible, so a flight without one gets an empty
    // grade and amount.
    const bool popped = air->airTimeRewardObj && air->airTimeRewardObj->active_in_hierarchy();
    if (popped && air->complimentTxt && air->moneyTxt) {
        jump.grade = air->complimentTxt->text;
        jump.amount = air->moneyTxt->text;
    }
    report_.jumps.push_back(std::move(jump));
    last_air_time_ = 0;
}

void RideRecorder::RecordHud() {
    // Searched again each frame until found; until then the report has no HUD section at all.
    if (!ui_)
        ui_ = world().FindFirst<hud::Selected_Car_UI>();
    if (!ui_)
        return;
    const hud::Selected_Car_UI& ui = *ui_;
    RideReport::Hud& out = report_.hud ? *report_.hud : report_.hud.emplace(RideReport::Hud{});
    auto shown = [](const engine::Ref<engine::GameObject>& p) {
        return p && p->active_in_hierarchy();
    };
    // Panels are reported in this order under these exact names, so a change to either shows in
    // the report. For the three lists only the first entry is looked at, and an empty list gives a
    // null pointer because element 0 does not exist.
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
        {"continueRewarded_CP", &ui.continueRewarded_CP},
        {"freeRoamLose_Screen_CP", &ui.freeRoamLose_Screen_CP},
        {"driftLose_Screen", &ui.driftLose_Screen},
        {"wrongSideDrift", &ui.wrongSideDrift},
    };
    // Written over in place: the lists rarely change, and rebuilding them cost a string
    // allocation per long name every frame.
    auto put = [](std::vector<std::string>& list, size_t& n, std::string_view item) {
        if (n < list.size())
            list[n].assign(item);
        else
            list.emplace_back(item);
        ++n;
    };
    size_t n_shown = 0;
    for (auto& [name, panel] : panels)
        if (panel && shown(*panel))
            put(out.shown, n_shown, name);
    // Cuts off names left from an earlier frame. If pauseUI and RatingPrompt were shown and now
    // only RatingPrompt is, it overwrites slot 0 and the stale slot 1 goes.
    out.shown.resize(n_shown);
    const hud::Race_Start_Effect* effect =
        shown(ui.countDownScreen) ? ui.countDownScreen->GetComponent<hud::Race_Start_Effect>()
                                  : nullptr;
    const engine::ui::Text* beat = effect ? effect->countDownTxt.get() : nullptr;
    const std::string_view text =
        beat && beat->game_object().active_in_hierarchy() ? std::string_view(beat->text) : "";
    // Adds a text only when it differs from the previous frame's: "3", "3", "2" adds "3" and "2".
    if (!text.empty() && text != last_countdown_)
        out.countdown.emplace_back(text);
    // Stored even when empty, so a hidden countdown resets the comparison and the same text is
    // recorded again at its next showing.
    last_countdown_.assign(text);
    // A hidden label counts as empty, whatever text it still holds.
    const bool timer_shown = ui.timerText && ui.timerText->game_object().active_in_hierarchy();
    out.timer.assign(timer_shown ? std::string_view(ui.timerText->text) : "");
    const bool count_shown = ui.checkpointsCollectedText &&
                             ui.checkpointsCollectedText->game_object().active_in_hierarchy();
    out.checkpoints.assign(count_shown ? std::string_view(ui.checkpointsCollectedText->text) : "");
    size_t n_areas = 0;
    // The flag ends the search, not the handle: in a scene without a changer the handle stays null
    // and would cause a scene search every frame.
    if (!changer_looked_up_) {
        changer_ = world().FindFirst<hud::CityChanger>();
        changer_looked_up_ = true;
    }
    if (const hud::CityChanger* changer = changer_.get())
        for (const auto* area : {&changer->City, &changer->otherArea})
            if (shown(*area))
                put(out.areas, n_areas, (*area)->name);
    // With no changer the count is still 0, so this also empties the list.
    out.areas.resize(n_areas);
    out.route_network.assign(ui.theMM ? std::string_view(ui.theMM->game_object().name) : "");
    const vehicle::BikeControl* bike = selection_ ? selection_->currentBike.get() : nullptr;
    out.race_timer = bike && bike->theCR ? bike->theCR->raceTimer : 0;
}

// Rounds floats to three decimals, so 1.23456 is written as 1.235. Missing values come out in two
// ways that readers must expect: wallets and best times are written as null, while the autopilot,
// hud, stats and race blocks and the race's place, checkpoints and finished_at are left out.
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
    // Both sides are built as Json because the two branches of a conditional need a common type.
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
        hud["race_timer"] = round3(r.hud->race_timer);
        hud["areas"] = r.hud->areas;
        hud["route_network"] = r.hud->route_network;
        j["hud"] = std::move(hud);
    }
    // Made an array before anything is added, so a ride without jumps still has the key with an
    // empty list.
    j["jumps"] = engine::Json::array();
    for (const RideReport::Jump& jump : r.jumps)
        j["jumps"].push_back({{"seconds", round3(jump.seconds)},
                              {"air_time", round3(jump.air_time)},
                              {"level", jump.level},
                              {"grade", jump.grade},
                              {"amount", jump.amount}});
    j["flights"] = engine::Json::array();
    for (const RideReport::Flight& f : r.flights)
        j["flights"].push_back(
            {{"seconds", round3(f.seconds)}, {"air_time", round3(f.air_time)}, {"armed", f.armed}});
    if (r.stats)
        j["stats"] = {{"resets", r.stats->resets},
                      {"air_time", round3(r.stats->air_time)},
                      {"drift_time", round3(r.stats->drift_time)},
                      {"used_nos", r.stats->used_nos}};
    if (r.race) {
        const RideReport::Race& race = *r.race;
        // Null keeps "no best time yet" apart from a time of 0.
        auto seconds = [&](const std::optional<float>& t) {
            return t ? engine::Json(round3(*t)) : engine::Json(nullptr);
        };
        engine::Json out;
        out["mode"] = race.mode;
        out["level"] = race.level;
        out["state"] = race.state;
        out["time"] = round3(race.time);
        out["stars"] = race.stars;
        out["coins"] = race.coins;
        out["best_time_before"] = seconds(race.best_time_before);
        out["best_time_after"] = seconds(race.best_time_after);
        out["wallet"] = race.wallet ? engine::Json(*race.wallet) : engine::Json(nullptr);
        if (race.place)
            out["place"] = *race.place;
        if (race.checkpoints)
            out["checkpoints"] = *race.checkpoints;
        if (race.finished_at)
            out["finished_at"] = round3(static_cast<float>(*race.finished_at));
        j["race"] = std::move(out);
    }
    return j.dump(2) + "\n";
}

}  // namespace app
