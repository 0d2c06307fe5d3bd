#pragma once
// What a ride did, for headless runs: sampled every physics step from the ridden bike and
// written as JSON when the run ends.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace races {
class Car_Selection;
class Checkpoint_Resetter;
}  // namespace races
namespace hud {
class CityChanger;
class Selected_Car_UI;
class ZelCam_3d_Air;
}  // namespace hud

namespace app {

struct RideReport {
    engine::Vec3 position;
    /// Speed over the ground while riding (BikeControl::groundSpeed), in bike speed units
    /// (m/s × 3.2) as the HUD's km/h.
    float speed = 0;
    float max_speed = 0;
    int gear = 0;
    float nitro = 0;
    int crashes = 0;
    /// Metres along the ground.
    float distance = 0;
    float seconds = 0;
    std::string bike;
    /// The AI rider on the bike (--autopilot): its route, the node it is heading for, the
    /// route's node count, and whether it reached the end; an empty route when none rides it.
    std::string autopilot_route;
    int autopilot_node = 0;
    int autopilot_nodes = 0;
    bool autopilot_completed = false;
    /// Reward text of the race offer on screen at the end; empty while none is shown.
    std::string offer;
    /// The wallet's coins at the end; empty when no wallet ran.
    std::optional<int32_t> wallet;
    /// What the HUD showed.
    struct Hud {
        /// Names of the HUD controller's panels shown at the end.
        std::vector<std::string> shown;
        /// Texts the countdown showed, in order, each once per showing.
        std::vector<std::string> countdown;
        /// The timer and checkpoint-count labels at the end.
        std::string timer;
        std::string checkpoints;
        /// The rider's race clock at the end, seconds.
        float race_timer = 0;
        /// The areas the area changer shows at the end, by their objects' names, and the object
        /// of the route network the HUD's full reset asks; empty without them.
        std::vector<std::string> areas;
        std::string route_network;
    };
    std::optional<Hud> hud;
    /// A flight the air-time display judged: its time, and the grade and amount its pop-up
    /// showed (empty for a flight too short or landed off level).
    struct Jump {
        /// When it was judged, seconds since the scene loaded.
        float seconds = 0;
        float air_time = 0;
        bool level = false;
        std::string grade;
        std::string amount;
    };
    std::vector<Jump> jumps;
    /// Every time the bike's wheels left the ground for a tenth of a second or more: when it
    /// landed, for how long, and whether the air timer was armed at take-off.
    struct Flight {
        float seconds = 0;
        float air_time = 0;
        bool armed = false;
    };
    std::vector<Flight> flights;
    /// The statistics collector's race counters at the end.
    struct Stats {
        int resets = 0;
        float air_time = 0;
        float drift_time = 0;
        bool used_nos = false;
    };
    std::optional<Stats> stats;
    /// The last race the rider accepted; empty when none ran.
    struct Race {
        /// "checkpoint", "parkour" or "ai".
        std::string mode;
        int level = 0;
        /// "running", "won" or "lost".
        std::string state;
        /// Race clock, seconds.
        float time = 0;
        int stars = 0;
        /// Coins this race paid.
        int coins = 0;
        std::optional<float> best_time_before;
        std::optional<float> best_time_after;
        /// The wallet's coins at the end.
        std::optional<int32_t> wallet;
        /// The rider's place as the AI race's HUD shows it; empty outside one.
        std::optional<int> place;
        /// Checkpoints a parkour run has counted (its HUD shows no count); empty in other modes.
        std::optional<int> checkpoints;
        /// Real seconds into the run at which a parkour run was finished; empty before that and
        /// in other modes.
        std::optional<double> finished_at;
    };
    std::optional<Race> race;
};

/// Follows the bike the rider is on (Car_Selection's current bike) every physics step.
class RideRecorder : public engine::Cloneable<RideRecorder> {
public:
    void FixedUpdate() override;
    /// After the wallet's refresh of the frame.
    void LateUpdate() override;
    const RideReport& report() const { return report_; }
    std::string_view type_name() const override { return "RideRecorder"; }

private:
    RideReport report_;
    void RecordHud();
    void RecordAir();
    void RecordRace(const races::Checkpoint_Resetter& cr);
    engine::Ref<races::Car_Selection> selection_;
    engine::Ref<hud::Selected_Car_UI> ui_;
    engine::Ref<hud::ZelCam_3d_Air> air_;
    // Looked up once, with the HUD: a scene has its area border from its start or never.
    engine::Ref<hud::CityChanger> changer_;
    bool changer_looked_up_ = false;
    float last_air_time_ = 0;
    std::optional<RideReport::Flight> flight_;
    std::string last_countdown_;
    engine::Vec3 last_;
    bool has_last_ = false;
    bool was_crashed_ = false;
};

/// The report as JSON text, fields in a fixed order so two identical rides match byte for byte.
std::string RideReportJson(const RideReport& report);

}  // namespace app
