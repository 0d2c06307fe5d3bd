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
}
namespace hud {
class Selected_Car_UI;
}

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
        /// The AI race's place label ("1/2", "2/2") as last shown; empty when it never was.
        std::string place;
        /// The rider's race clock at the end, seconds.
        float race_timer = 0;
    };
    std::optional<Hud> hud;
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
    engine::Ref<races::Car_Selection> selection_;
    engine::Ref<hud::Selected_Car_UI> ui_;
    std::string last_countdown_;
    engine::Vec3 last_;
    bool has_last_ = false;
    bool was_crashed_ = false;
};

/// The report as JSON text, fields in a fixed order so two identical rides match byte for byte.
std::string RideReportJson(const RideReport& report);

}  // namespace app
