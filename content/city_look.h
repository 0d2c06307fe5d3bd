#pragma once
// The light the district is seen in: sun, sky, fog and ambient light for a time of day.

#include <optional>
#include <string_view>

#include "engine/core/math.h"

namespace engine {
class World;
}  // namespace engine

namespace content {

enum class TimeOfDay { kDay, kDusk, kNight };

/// "day", "dusk" or "night"; nothing for any other text.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text);

/// The time of day riding scenes load with (day unless set, e.g. from the command line).
TimeOfDay RidingTimeOfDay();
void SetRidingTimeOfDay(TimeOfDay time);

/// Unit vector from the ground up to the sun (or the moon) at `time`.
engine::Vec3 SunDirection(TimeOfDay time);

/// Sets the renderer's sky, fog and ambient light for `time` and adds the sun (or the moon) as
/// the object "Sun".
void BuildSkyAndSun(engine::World& world, TimeOfDay time);

}  // namespace content
