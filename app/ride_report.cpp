#include "app/ride_report.h"

#include <cmath>

#include "ai/ai_movement.h"
#include "ai/ai_path.h"
#include "economy/player_wallet.h"
#include "engine/game_object.h"
#include "engine/json.h"
#include "engine/ui/text.h"
#include "engine/world.h"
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
    return j.dump(2) + "\n";
}

}  // namespace app
