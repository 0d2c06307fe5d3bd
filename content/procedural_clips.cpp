/*
 * Builds animation clips from poses and key times written in code, and the state machines that
 * play them. For the rider, a few pose functions adjust a common seated pose, PoseClip turns timed
 * poses into tracks for the bones, and RiderController links the resulting clips with transitions.
 * The camera, panel, prompt, star, countdown and flare clips instead key position, rotation, scale
 * or alpha directly on the node at a given path. A key's ease shapes the stretch that leads up to
 * it, and the first state added to a controller is its default, so the order of the AddState calls
 * matters. Each call makes new clips and controllers and keeps no state between calls.
 */
#include "content/procedural_clips.h"

#include <array>

#include "engine/animation/humanoid_rig.h"

namespace content::clips {

using namespace engine;

namespace {

using B = HumanBone;

/// A whole-body rider pose: every bone's local Euler angles and a shift of the hips.
struct Pose {
    // Zero-initialised, so a bone that a pose never sets gets no local rotation rather than a
    // stray value.
    std::array<Vec3, kHumanBoneCount> euler{};
    Vec3 hips_shift;
    Vec3& operator[](B b) { return euler[static_cast<int>(b)]; }
};

// +X pitches a bone forward (its up turns to +Z), +Z turns its right side up; a hanging limb
// swings forward under −X and outwards to the right under +Z.
Pose Seated() {
    // Left and right limbs share their X angles and mirror their Z angles. The pitches nearly
    // cancel up the spine: 8 + 6 + 10 leans the trunk 24 degrees forward, and the neck and head
    // take back 22, so the rider looks ahead. Tucked, Braced, Lean and Breathing all start from
    // this pose, so a change here shows in them too.
    Pose p;
    p[B::kHips] = {8, 0, 0};
    p[B::kSpine] = {6, 0, 0};
    p[B::kChest] = {10, 0, 0};
    p[B::kNeck] = {-8, 0, 0};
    p[B::kHead] = {-14, 0, 0};
    p[B::kLeftUpperArm] = {-55, 0, -12};
    p[B::kRightUpperArm] = {-55, 0, 12};
    p[B::kLeftLowerArm] = {-25, 0, 0};
    p[B::kRightLowerArm] = {-25, 0, 0};
    p[B::kLeftUpperLeg] = {-75, 0, -8};
    p[B::kRightUpperLeg] = {-75, 0, 8};
    p[B::kLeftLowerLeg] = {85, 0, 0};
    p[B::kRightLowerLeg] = {85, 0, 0};
    p[B::kLeftFoot] = {-10, 0, 0};
    p[B::kRightFoot] = {-10, 0, 0};
    return p;
}

// Small offsets from Seated: the chest rises by 2.5 degrees, while the head and upper arms turn
// 1.5 the other way so that the face and hands move less than the chest.
Pose Breathing() {
    Pose p = Seated();
    p[B::kChest].x -= 2.5f;
    p[B::kHead].x += 1.5f;
    p[B::kLeftUpperArm].x += 1.5f;
    p[B::kRightUpperArm].x += 1.5f;
    return p;
}

// The sign of `side` picks the direction and its size scales the shift and the rolls. Since +Z
// lifts the right side, a lean to the right subtracts. At side 1 the hips, spine and chest roll 6
// + 8 + 6 = 20 degrees and the head takes back 12.
Pose Lean(float side) {
    Pose p = Seated();
    p.hips_shift = {0.07f * side, -0.01f, 0};
    p[B::kHips].z -= 6 * side;
    p[B::kSpine].z -= 8 * side;
    p[B::kChest].z -= 6 * side;
    p[B::kHead].z += 12 * side;  // keeps the eyes level
    // The inside knee opens towards the road, the inside elbow bends.
    B knee = side > 0 ? B::kRightUpperLeg : B::kLeftUpperLeg;
    // The signed term opens either knee outwards: the right goes from 8 to 26 degrees at side 1,
    // the left from -8 to -26 at side -1.
    p[knee].z += 18 * side;
    B elbow = side > 0 ? B::kRightLowerArm : B::kLeftLowerArm;
    p[elbow].x -= 20;
    return p;
}

// Sets X angles outright instead of adding to them, so the outward Z angles of the arms stay as in
// Seated. The trunk now pitches 8 + 16 + 22 = 46 degrees, and the neck and head turn back 40 to
// keep the view on the road.
Pose Tucked() {
    Pose p = Seated();
    p.hips_shift = {0, 0, 0.05f};
    p[B::kSpine].x = 16;
    p[B::kChest].x = 22;
    p[B::kNeck].x = -15;
    p[B::kHead].x = -25;
    p[B::kLeftUpperArm].x = p[B::kRightUpperArm].x = -75;
    p[B::kLeftLowerArm].x = p[B::kRightLowerArm].x = -45;
    return p;
}

// The hips slide back 0.08 and the trunk tips slightly backwards, 8 - 4 - 8 = -4 degrees, while
// the elbows open from -25 to -5 to give the straight arms.
Pose Braced() {
    Pose p = Seated();
    p.hips_shift = {0, 0, -0.08f};
    p[B::kSpine].x = -4;
    p[B::kChest].x = -8;
    p[B::kHead].x = -4;
    p[B::kLeftUpperArm].x = p[B::kRightUpperArm].x = -40;
    p[B::kLeftLowerArm].x = p[B::kRightLowerArm].x = -5;
    p[B::kLeftUpperLeg].x = p[B::kRightUpperLeg].x = -82;
    return p;
}

// Builds on Braced, so the nearly straight elbows carry over. The hips shift replaces the one from
// Braced: it is 0.1 back in all, not 0.18.
Pose LeaningBack() {
    Pose p = Braced();
    p.hips_shift = {0, 0, -0.1f};
    p[B::kSpine].x = -10;
    p[B::kChest].x = -12;
    p[B::kHead].x = 5;
    p[B::kLeftUpperArm].x = p[B::kRightUpperArm].x = -70;
    p[B::kLeftUpperLeg].x = p[B::kRightUpperLeg].x = -85;
    return p;
}

// Differs from Tucked only in the head, which dips by 15 degrees, so keying it between two Tucked
// poses reads as a nod.
Pose Nodding() {
    Pose p = Tucked();
    p[B::kHead].x = -10;
    return p;
}

// Packs a rotation into a raw key's four numbers in the order x, y, z, w.
AnimationClip::Value Q(Vec3 euler) {
    Quat q = Quat::Euler(euler);
    return {{q.x, q.y, q.z, q.w}};
}

// Turns poses listed by time into tracks listed by bone. Every bone gets a rotation track, even
// one the poses leave at zero, so all rider clips drive the same set of bones. The one `ease` goes
// on every key, and keys are passed on in the order given, so callers list them by rising time.
std::shared_ptr<AnimationClip> PoseClip(std::string name, bool loop,
                                        const std::vector<std::pair<float, Pose>>& keys, Ease ease,
                                        const RiderProportions& proportions) {
    auto clip = std::make_shared<AnimationClip>(std::move(name), loop);
    for (int b = 0; b < kHumanBoneCount; ++b) {
        std::vector<AnimationClip::RawKey> raw;
        for (const auto& [t, pose] : keys) raw.push_back({t, Q(pose.euler[b]), ease});
        clip->AddKeys(HumanBonePath(static_cast<B>(b)), TrackProperty::kLocalRotation, raw);
    }
    std::vector<AnimationClip::RawKey> hips;
    for (const auto& [t, pose] : keys) {
        // The position key is absolute, not an offset: the standing height of the hips must be
        // added or they would drop to the origin. Lean(1) at hips height h gives (0.07, h - 0.01,
        // 0).
        Vec3 at = Vec3{0, proportions.hips_height, 0} + pose.hips_shift;
        hips.push_back({t, {{at.x, at.y, at.z, 0}}, ease});
    }
    clip->AddKeys(HumanBonePath(B::kHips), TrackProperty::kLocalPosition, hips);
    return clip;
}

// Keys the same pose at both ends, so the clip has a length to loop over while the body stays
// still.
std::shared_ptr<AnimationClip> Held(std::string name, const Pose& pose, float seconds,
                                    const RiderProportions& p) {
    return PoseClip(std::move(name), true, {{0, pose}, {seconds, pose}}, Ease::kLinear, p);
}

}  // namespace

// --- Rider ----------------------------------------------------------------------------

std::shared_ptr<AnimationClip> RiderIdle(const RiderProportions& p) {
    // Ends on the pose it begins with, so the loop closes without a jump; one breath takes 2.4 s.
    return PoseClip("RiderIdle", true, {{0, Seated()}, {1.2f, Breathing()}, {2.4f, Seated()}},
                    Ease::kEaseInOut, p);
}

// Clamping keeps the body within the full lean of 20 degrees. Only the sign chooses the name, so 0
// counts as right.
std::shared_ptr<AnimationClip> RiderLean(float side, const RiderProportions& p) {
    side = Clamp(side, -1.0f, 1.0f);
    return Held(side < 0 ? "RiderLeanLeft" : "RiderLeanRight", Lean(side), 1, p);
}

std::shared_ptr<AnimationClip> RiderLeanForward(const RiderProportions& p) {
    return Held("RiderLeanForward", Tucked(), 1, p);
}

// Reaches the brace in 0.15 s and holds it to 0.6 s; the second Braced key is what makes the hold.
std::shared_ptr<AnimationClip> RiderBrake(const RiderProportions& p) {
    return PoseClip("RiderBrake", false, {{0, Seated()}, {0.15f, Braced()}, {0.6f, Braced()}},
                    Ease::kEaseOut, p);
}

std::shared_ptr<AnimationClip> RiderWheelie(const RiderProportions& p) {
    return Held("RiderWheelie", LeaningBack(), 1, p);
}

// Starts and ends Seated, the pose RiderIdle starts from, so the blend back into an upright ride
// has little to move.
std::shared_ptr<AnimationClip> RiderLevelStart(const RiderProportions& p) {
    return PoseClip(
        "RiderLevelStart", false,
        {{0, Seated()}, {0.3f, Tucked()}, {0.5f, Nodding()}, {0.8f, Tucked()}, {1.2f, Seated()}},
        Ease::kEaseInOut, p);
}

// All clips get the same proportions, so the hips keep one base height across states. "Ride" is
// added first and is where the machine starts.
std::shared_ptr<AnimatorController> RiderController(const RiderProportions& p) {
    auto m = std::make_shared<AnimatorController>();
    m->AddFloat("speed").AddFloat("right").AddFloat("accel").AddFloat("reve_steer");
    m->AddBool("grounded", true).AddBool("speedup").AddBool("Brakebool").AddBool("wheelie");
    m->AddTrigger("Brake").AddTrigger("Level_start");
    // The thresholds match the range RiderLean accepts: "right" at 0.5 lies halfway between idle
    // and the full right lean.
    m->AddBlendState("Ride", "right",
                     {{-1, RiderLean(-1, p)}, {0, RiderIdle(p)}, {1, RiderLean(1, p)}});
    m->AddState("LeanForward", RiderLeanForward(p));
    m->AddState("Brake", RiderBrake(p));
    m->AddState("Wheelie", RiderWheelie(p));
    m->AddState("LevelStart", RiderLevelStart(p));
    // Both one-shots can start from any state, so a brake or a level start also interrupts a tuck
    // or a wheelie.
    m->AddAnyStateTransition({.to = "Brake", .conditions = {{"Brake"}}, .duration = 0.1f});
    m->AddAnyStateTransition(
        {.to = "LevelStart", .conditions = {{"Level_start"}}, .duration = 0.15f});
    m->AddTransition("Ride", {.to = "LeanForward", .conditions = {{"speedup"}}, .duration = 0.2f});
    m->AddTransition(
        "LeanForward",
        {.to = "Ride", .conditions = {{"speedup", ConditionMode::kIfNot}}, .duration = 0.25f});
    m->AddTransition("Ride", {.to = "Wheelie", .conditions = {{"wheelie"}}, .duration = 0.3f});
    m->AddTransition("LeanForward",
                     {.to = "Wheelie", .conditions = {{"wheelie"}}, .duration = 0.3f});
    // Letting go of the wheelie leads to "Ride" even while "speedup" is set; the tuck is then
    // entered again from there.
    m->AddTransition(
        "Wheelie",
        {.to = "Ride", .conditions = {{"wheelie", ConditionMode::kIfNot}}, .duration = 0.3f});
    // Has no condition: the state is left once its clip has played through, so the brace lasts its
    // time however briefly the trigger was set.
    m->AddTransition("Brake",
                     {.to = "Ride", .duration = 0.25f, .has_exit_time = true, .exit_time = 1});
    m->AddTransition("LevelStart",
                     {.to = "Ride", .duration = 0.2f, .has_exit_time = true, .exit_time = 1});
    return m;
}

// --- Camera ---------------------------------------------------------------------------

std::shared_ptr<AnimationClip> CameraShake(const std::string& path, Vec3 rest, float a,
                                           float roll) {
    // Offsets are added to `rest` and stay within `a` on each axis, with z untouched. For a = 0.04
    // the first jolt is (0.04, -0.02). The first and last keys are both `rest`, so the loop has no
    // jump.
    auto clip = std::make_shared<AnimationClip>("CameraShake", true);
    // A short irregular loop reads as noise at riding speed.
    clip->Position(path, {{0, rest},
                          {0.05f, rest + Vec3{a, -0.5f * a, 0}},
                          {0.11f, rest + Vec3{-0.8f * a, 0.7f * a, 0}},
                          {0.16f, rest + Vec3{0.4f * a, a, 0}},
                          {0.22f, rest + Vec3{-0.5f * a, -0.8f * a, 0}},
                          {0.27f, rest}});
    // The roll peaks at 0.08 and 0.17 s, between the position keys, so the two motions don't peak
    // together. Both tracks must end at the same time, 0.27 s, to loop as one.
    clip->RotationEuler(path,
                        {{0, {}}, {0.08f, {0, 0, roll}}, {0.17f, {0, 0, -roll}}, {0.27f, {}}});
    return clip;
}

std::shared_ptr<AnimatorController> CameraShakeController(const std::string& path, Vec3 rest,
                                                          float amplitude) {
    auto m = std::make_shared<AnimatorController>();
    // The still clip keys the rest position and zero rotation on the same node, so that switching
    // the shake off brings the node back instead of leaving it at its last offset.
    auto still = std::make_shared<AnimationClip>("NoShake", true);
    still->Position(path, {{0, rest}}).RotationEuler(path, {{0, {}}});
    m->AddState("No Shake", still);
    m->AddState("Camera Shake", CameraShake(path, rest, amplitude));
    return m;
}

// --- Panels and prompts -----------------------------------------------------------------

std::shared_ptr<AnimationClip> PanelEntry(const PanelMotion& m, std::string name) {
    auto clip = std::make_shared<AnimationClip>(std::move(name));
    // Alpha is full at 60 % of the time, 0.21 s of the default 0.35, so the panel is readable
    // while it still settles; the last alpha key holds it there.
    clip->Position(m.path, {{0, m.rest + m.slide_offset}, {m.seconds, m.rest, Ease::kEaseOut}})
        .Alpha(m.path, {{0, 0.0f}, {m.seconds * 0.6f, 1.0f, Ease::kEaseOut}, {m.seconds, 1.0f}});
    return clip;
}

std::shared_ptr<AnimationClip> PanelExit(const PanelMotion& m, std::string name) {
    // The cap keeps a slow panel's exit inside the wait: seconds = 0.6 still leaves in 0.45.
    float s = std::min(m.seconds, 0.45f);
    auto clip = std::make_shared<AnimationClip>(std::move(name));
    // Travels only half the entry's offset, 30 units by default, since the fade hides the panel by
    // then.
    clip->Position(m.path, {{0, m.rest}, {s, m.rest + m.slide_offset * 0.5f, Ease::kEaseIn}})
        .Alpha(m.path, {{0, 1.0f}, {s, 0.0f, Ease::kEaseIn}});
    return clip;
}

// No transitions are added, so entry and exit are each started by playing the state by name.
std::shared_ptr<AnimatorController> PanelController(const PanelMotion& m, const std::string& entry,
                                                    const std::string& exit) {
    auto c = std::make_shared<AnimatorController>();
    c->AddState(entry, PanelEntry(m, entry));
    c->AddState(exit, PanelExit(m, exit));
    return c;
}

std::shared_ptr<AnimationClip> PromptPopIn(std::string name, const std::string& path,
                                           float seconds) {
    auto clip = std::make_shared<AnimationClip>(std::move(name));
    // The overshoot carries the scale past 1 before it settles. Alpha is full at half time so that
    // this part is seen.
    clip->Scale(path, {{0, Vec3::Zero()}, {seconds, Vec3::One(), Ease::kOutBack}})
        .Alpha(path, {{0, 0.0f}, {seconds * 0.5f, 1.0f}, {seconds, 1.0f}});
    return clip;
}

std::shared_ptr<AnimationClip> PromptPopOut(std::string name, const std::string& path,
                                            float seconds) {
    auto clip = std::make_shared<AnimationClip>(std::move(name));
    clip->Scale(path, {{0, Vec3::One()}, {seconds, Vec3::Zero(), Ease::kEaseIn}})
        .Alpha(path, {{0, 1.0f}, {seconds, 0.0f}});
    return clip;
}

// `exit_seconds` applies to the exits alone; entries use PromptPopIn's own default of 0.3 s.
std::shared_ptr<AnimatorController> PromptController(const std::vector<std::string>& entries,
                                                     const std::vector<std::string>& exits,
                                                     float exit_seconds, const std::string& path) {
    auto c = std::make_shared<AnimatorController>();
    for (const auto& e : entries) c->AddState(e, PromptPopIn(e, path));
    for (const auto& e : exits) c->AddState(e, PromptPopOut(e, path, exit_seconds));
    return c;
}

std::shared_ptr<AnimationClip> StarPop(const std::string& path, float delay) {
    // A negative delay would put keys before time 0 and out of order, so it counts as none.
    float d = std::max(0.0f, delay);
    auto clip = std::make_shared<AnimationClip>("StarPop");
    // The second key repeats the first to hold the star hidden until `d`; without it the star
    // would start growing at 0. With d = 0.5 it grows from 0.5 to 0.85 s and is opaque at 0.65.
    clip->Scale(path,
                {{0, Vec3::Zero()}, {d, Vec3::Zero()}, {d + 0.35f, Vec3::One(), Ease::kOutBack}})
        .RotationEuler(path, {{0, {0, 0, -30}}, {d, {0, 0, -30}}, {d + 0.35f, {}, Ease::kEaseOut}})
        .Alpha(path, {{0, 0.0f}, {d, 0.0f}, {d + 0.15f, 1.0f}});
    return clip;
}

std::shared_ptr<AnimatorController> StarsController(float interval) {
    auto clip = std::make_shared<AnimationClip>("Stars");
    for (int i = 0; i < 3; ++i) {
        // Each star is built as its own clip and its tracks are copied into the shared one. The
        // paths differ, so tracks don't collide. At the default interval the stars start at 0,
        // 0.25 and 0.5 s and the last settles at 0.85.
        auto one = StarPop("Star" + std::to_string(i + 1), interval * static_cast<float>(i));
        for (const auto& t : one->tracks()) clip->AddKeys(t.path, t.property, t.keys);
    }
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Stars", clip);
    return c;
}

// --- Countdown --------------------------------------------------------------------------

std::shared_ptr<AnimationClip> CountdownBeats(const std::string& label_path) {
    auto clip = std::make_shared<AnimationClip>("Countdown");
    std::vector<AnimationClip::RawKey> scale{{0, {{1, 1, 1, 0}}, Ease::kLinear}};
    for (float beat : kCountdownBeats) {
        // The step ease holds the label at 1 until the beat and then jumps to 1.8; a gradual ease
        // would swell it beforehand. The return takes 0.35 s, so beats must lie further apart than
        // that to keep the keys in order; they are 0.65 s apart.
        scale.push_back({beat, {{1.8f, 1.8f, 1.8f, 0}}, Ease::kStep});
        scale.push_back({beat + 0.35f, {{1, 1, 1, 0}}, Ease::kEaseOut});
        clip->AddEvent(beat, "IncreaseText");
    }
    clip->AddKeys(label_path, TrackProperty::kLocalScale, scale);
    clip->AddEvent(2.7f, "HideText");
    // The last scale key is at 2.35 s, so the length is set by hand to take in the "HideText"
    // event at 2.7.
    clip->SetLength(2.8f);
    return clip;
}

std::shared_ptr<AnimatorController> CountdownController(const std::string& label_path) {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Countdown", CountdownBeats(label_path));
    return c;
}

// --- Garage -----------------------------------------------------------------------------

std::shared_ptr<AnimationClip> GarageFlare(const std::string& path, float peak) {
    auto clip = std::make_shared<AnimationClip>("Garage_Flare_Engine_Start");
    // Scale and alpha start and end at zero, so the flare comes out of the dark and returns to it.
    // Alpha peaks at 0.1 s, just before the full size at 0.15.
    clip->Scale(path, {{0, Vec3::Zero()},
                       {0.15f, Vec3::One() * peak, Ease::kEaseOut},
                       {0.8f, Vec3::Zero(), Ease::kEaseIn}})
        .Alpha(path, {{0, 0.0f}, {0.1f, 1.0f}, {0.8f, 0.0f, Ease::kEaseIn}});
    return clip;
}

std::shared_ptr<AnimatorController> GarageFlareController(const std::string& path) {
    auto dark = std::make_shared<AnimationClip>("FlareIdle", true);
    dark->Scale(path, {{0, Vec3::Zero()}}).Alpha(path, {{0, 0.0f}});
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Idle", dark);
    c->AddState("Garage_Flare_Engine_Start", GarageFlare(path));
    // The switch can be instant because the flare ends at zero scale and alpha, just what the idle
    // clip holds.
    c->AddTransition("Garage_Flare_Engine_Start",
                     {.to = "Idle", .duration = 0, .has_exit_time = true, .exit_time = 1});
    return c;
}

}  // namespace content::clips
