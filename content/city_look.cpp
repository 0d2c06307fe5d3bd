/*
 * Holds the sun angles and the sky, fog and light values for day, dusk and night, and applies them
 * to a world. ParseTimeOfDay turns text into a time of day, and a single file-wide value keeps the
 * one that riding scenes use until it is set again. SunDirection and BuildSkyAndSun read the same
 * angle table, so shadows worked out from the first agree with the light placed by the second.
 */
#include "content/city_look.h"

#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace content {
namespace {
TimeOfDay riding_time = TimeOfDay::kDay;

// Where the sun (the moon at night) stands, as the light's Euler angles.
constexpr engine::Vec3 kSunEuler[] = {{50, -35, 0}, {14, -60, 0}, {45, 30, 0}};
}  // namespace

// The match is exact and case-sensitive, so "Day" or an empty text gives nullopt and the caller
// decides what to fall back on.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
    if (text == "day")
        return TimeOfDay::kDay;
    if (text == "dusk")
        return TimeOfDay::kDusk;
    if (text == "night")
        return TimeOfDay::kNight;
    return std::nullopt;
}

TimeOfDay RidingTimeOfDay() {
    return riding_time;
}
void SetRidingTimeOfDay(TimeOfDay time) {
    riding_time = time;
}

engine::Vec3 SunDirection(TimeOfDay time) {
    // The light shines along its forward axis, away from the sun, so the negated axis points up to
    // it. The enum's value is the index: kSunEuler must keep the order of TimeOfDay.
    return -engine::Quat::Euler(kSunEuler[static_cast<int>(time)]).Forward();
}

void BuildSkyAndSun(engine::World& world, TimeOfDay time) {
    struct Look {
        engine::Color ambient, fog, top, horizon, ground, sun;
        float fog_start, fog_end, sun_intensity, sun_disc;
    };
    // Fog closes in before the nearest far clip plane (400 m), so the city fades into haze
    // rather than ending at a hard line.
    static constexpr Look kLooks[] = {
        {
            {0.42f, 0.45f, 0.53f, 1},
            {0.74f, 0.8f, 0.88f, 1},
            {0.2f, 0.4f, 0.8f, 1},
            {0.74f, 0.8f, 0.88f, 1},
            {0.4f, 0.42f, 0.4f, 1},
            {1, 0.96f, 0.88f, 1},
            70,
            390,
            1.1f,
            1,
        },
        {
            {0.32f, 0.27f, 0.33f, 1},
            {0.82f, 0.55f, 0.42f, 1},
            {0.18f, 0.2f, 0.42f, 1},
            {0.95f, 0.6f, 0.4f, 1},
            {0.3f, 0.24f, 0.24f, 1},
            {1, 0.62f, 0.35f, 1},
            50,
            380,
            0.85f,
            1.5f,
        },
        {
            {0.1f, 0.11f, 0.17f, 1},
            {0.05f, 0.06f, 0.1f, 1},
            {0.01f, 0.015f, 0.05f, 1},
            {0.07f, 0.08f, 0.13f, 1},
            {0.03f, 0.03f, 0.04f, 1},
            {0.55f, 0.65f, 0.95f, 1},
            30,
            320,
            0.22f,
            0,
        },
    };
    // kLooks is indexed by the enum too, so a new time of day needs an entry here and in
    // kSunEuler, at the same position.
    const Look& l = kLooks[static_cast<int>(time)];
    // A world without a renderer skips the sky and fog but still gets its sun object below.
    if (auto* renderer = world.Get<engine::Renderer>()) {
        engine::RenderSettings& s = renderer->settings;
        s.ambient = l.ambient;
        s.fog = engine::FogMode::kLinear;
        s.fog_start = l.fog_start;
        s.fog_end = l.fog_end;
        s.fog_color = l.fog;
        s.sky_top = l.top;
        s.sky_horizon = l.horizon;
        s.sky_ground = l.ground;
        s.sun_disc = l.sun_disc;
    }
    engine::GameObject& sun = world.CreateObject("Sun");
    sun.transform().SetEulerAngles(kSunEuler[static_cast<int>(time)]);
    auto& light = sun.AddComponent<engine::Light>();
    light.intensity = l.sun_intensity;
    light.color = l.sun;
}

}  // namespace content
