#pragma once
// What a ride did, for headless runs: sampled every physics step from the ridden bike and
// written as JSON when the run ends.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace races {
class Car_Selection;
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
    engine::Ref<races::Car_Selection> selection_;
    engine::Vec3 last_;
    bool has_last_ = false;
    bool was_crashed_ = false;
};

/// The report as JSON text, fields in a fixed order so two identical rides match byte for byte.
std::string RideReportJson(const RideReport& report);

}  // namespace app
