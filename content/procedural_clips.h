#pragma once
// The game's animations, built in code: the rider's riding poses and their state machine, the
// chase camera's shake, screen panels sliding and fading in and out, prompt pop-ups, the result
// stars, the race countdown's beats and the garage's engine-start flare.
//
// State and parameter names are the ones the game's components play and set.

#include <memory>
#include <string>
#include <vector>

#include "content/rider_skeleton.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"

namespace content::clips {

using engine::AnimationClip;
using engine::AnimatorController;
using engine::Vec3;

// --- Rider (animates the bones of a BuildRiderSkeleton figure; the animator sits on its root) ---
/// Seated riding pose with slow breathing; loops.
std::shared_ptr<AnimationClip> RiderIdle(const RiderProportions& p = {});
/// Body shifted into a turn: `side` −1 leans left, +1 right; loops.
std::shared_ptr<AnimationClip> RiderLean(float side, const RiderProportions& p = {});
/// Tucked forward over the tank under full throttle; loops.
std::shared_ptr<AnimationClip> RiderLeanForward(const RiderProportions& p = {});
/// Braced backwards with straight arms; once, 0.6 s.
std::shared_ptr<AnimationClip> RiderBrake(const RiderProportions& p = {});
/// Leaning back with the front wheel up; loops.
std::shared_ptr<AnimationClip> RiderWheelie(const RiderProportions& p = {});
/// The garage's ride start: a rev forward, a nod and back to the seat; once, 1.2 s.
std::shared_ptr<AnimationClip> RiderLevelStart(const RiderProportions& p = {});

/// The rider's machine. Parameters: floats "speed", "right", "accel", "reve_steer"; bools
/// "grounded" (default true), "speedup", "Brakebool", "wheelie"; triggers "Brake", "Level_start".
/// States: "Ride" (blend of lean left, idle, lean right by "right"), "LeanForward" while
/// "speedup", "Brake" on the trigger, "Wheelie" while "wheelie", "LevelStart" on its trigger.
std::shared_ptr<AnimatorController> RiderController(const RiderProportions& p = {});

// --- Chase camera (the animator sits on the camera; offsets are around its rest pose) ---
// The rig writes the camera's own pose every frame, so the shake drives a node at `path` below it.
/// Looping jitter of `amplitude` metres and `roll_degrees` of roll around `rest`.
std::shared_ptr<AnimationClip> CameraShake(const std::string& path, Vec3 rest = {},
                                           float amplitude = 0.04f, float roll_degrees = 0.8f);
/// States "No Shake" (default; rest pose) and "Camera Shake".
std::shared_ptr<AnimatorController> CameraShakeController(const std::string& path, Vec3 rest = {},
                                                          float amplitude = 0.04f);

// --- Screen panels and prompts (the animator sits on the panel; `path` "" is the panel itself) ---
/// How a panel moves: where it rests and where it slides in from (local units of its parent).
struct PanelMotion {
    std::string path = {};
    Vec3 rest;
    Vec3 slide_offset = {0, -60, 0};
    float seconds = 0.35f;
};
/// Slides in from rest + offset while fading in; once.
std::shared_ptr<AnimationClip> PanelEntry(const PanelMotion& m, std::string name = "Entry");
/// Slides out towards rest + offset while fading out; once, shorter than the 0.5 s panels wait.
std::shared_ptr<AnimationClip> PanelExit(const PanelMotion& m, std::string name = "Exit");
/// States `entry` (default) and `exit`; a panel shown again plays its entry again.
std::shared_ptr<AnimatorController> PanelController(const PanelMotion& m,
                                                    const std::string& entry = "Entry",
                                                    const std::string& exit = "Exit");

/// Pops `path` in: scale from 0 with an overshoot, fading in; once.
std::shared_ptr<AnimationClip> PromptPopIn(std::string name, const std::string& path = "",
                                           float seconds = 0.3f);
/// Shrinks and fades `path` out; once.
std::shared_ptr<AnimationClip> PromptPopOut(std::string name, const std::string& path = "",
                                            float seconds = 0.2f);
/// A prompt's machine: each of `entries` pops in (the first is the default), each of `exits` pops
/// out in `exit_seconds` (e.g. "Rewards_Drift_Entry" / "Rewards_Drift_Exit", "SpeedTrapCompleted",
/// "SpeedTrapFailed" / "SpeedTrapExit", "Race Start" / "Race Start Reversed").
std::shared_ptr<AnimatorController> PromptController(const std::vector<std::string>& entries,
                                                     const std::vector<std::string>& exits,
                                                     float exit_seconds = 0.2f,
                                                     const std::string& path = "");

/// A result star at `path` popping in after `delay` seconds with a small spin; once.
std::shared_ptr<AnimationClip> StarPop(const std::string& path, float delay = 0);
/// Three stars "Star1" … "Star3" below the animator popping in turn; state "Stars".
std::shared_ptr<AnimatorController> StarsController(float interval = 0.25f);

// --- Race countdown (the animator sits on the countdown panel) ---
/// Beat times of the countdown, seconds after the panel shows: 3, 2, 1, GO!.
inline constexpr float kCountdownBeats[4] = {0.05f, 0.7f, 1.35f, 2.0f};
/// Calls "IncreaseText" at each beat and "HideText" at 2.7 s, punching the scale of the label at
/// `label_path` on each beat; once.
std::shared_ptr<AnimationClip> CountdownBeats(const std::string& label_path);
/// State "Countdown" (default): every time the panel is shown the count starts again.
std::shared_ptr<AnimatorController> CountdownController(const std::string& label_path);

// --- Garage ---
/// A flare flash at `path`: grows, glows and fades in 0.8 s; once.
std::shared_ptr<AnimationClip> GarageFlare(const std::string& path = "", float peak_scale = 1.6f);
/// States "Idle" (default; dark) and "Garage_Flare_Engine_Start".
std::shared_ptr<AnimatorController> GarageFlareController(const std::string& path = "");

}  // namespace content::clips
