/*
 * Places and aims the bike's camera each frame in one of four views, fills the HUD readouts and
 * passes riding controls to the current bike. Start and ChangerBikeTarget tie it to a bike; Update
 * refreshes that tie, moves the pivot, places the view chosen by Switch, then handles keys and HUD
 * and ends with the orbit timeout. The views share CrashFraming, which takes over the aim once the
 * bike has crashed, and the two chase views also share the easing of the field of view and the
 * line-of-sight test. The pause panel, photo mode and an active Zelnor_Camera each keep
 * SwitchCamera from placing a view.
 */
#include "cameras/bike_camera.h"

#include <string>

#include "cameras/bike_readout.h"
#include "cameras/clamp_angle.h"
#include "cameras/orbit.h"
#include "cameras/photography_camera_script.h"
#include "cameras/police_lights.h"
#include "cameras/zelnor_camera.h"
#include "cameras/zelnor_pan.h"
#include "engine/animation/animator.h"
#include "engine/animation/humanoid_rig.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/operation_table.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "vehicle/bike_animation.h"
#include "vehicle/bike_control.h"

namespace cameras {

using engine::Clamp;
using engine::Lerp;
using engine::Quat;
using engine::Vec3;

namespace {

void LogEntered(std::string_view operation, const std::string& value) {
    engine::Log::Debug("Entered " + std::string(operation) + " " + value);
}

// How far a chase view widens in one state: towards value / divisor + offset, kept within
// lo … hi, approached at `rate` per second.
struct FovPull {
    float divisor;
    float offset;
    float lo;
    float hi;
    float rate;
};

// With the grounded throttle values {12, 70, 70, 95, 5}, a speed of 120 aims at 120 / 12 + 70 =
// 80. At dt 0.02 the step is a tenth of the way, so 65 becomes 66.5.
float Pulled(float fov, float value, const FovPull& pull, float dt) {
    return Lerp(fov, Clamp(value / pull.divisor + pull.offset, pull.lo, pull.hi), pull.rate * dt);
}

// This frame's field of view: wider with nitro (by the nitro left) or on the throttle (by the
// speed), back to 65 on the brakes, unchanged when coasting.
float ChaseFov(const vehicle::BikeControl& bike, float fov, float dt, const FovPull& nitro,
               const FovPull& throttle) {
    // The order of the tests sets the priority: nitro wins over throttle, and throttle over
    // braking. Nitro needs the request, the bike's own shifting state and more than 10 left.
    if (bike.shift && bike.NoS > 10 && bike.shifting)
        return Pulled(fov, bike.NoS, nitro, dt);
    if (bike.accel > -0.05f && !bike.brake)
        return Pulled(fov, bike.speed, throttle, dt);
    // Coasting is only the narrow band from -0.1 to -0.05 with the brake off. An accel of 0
    // already counts as throttle above.
    if (bike.accel < -0.1f || bike.brake)
        return Lerp(fov, 65, 2 * dt);
    return fov;
}

}  // namespace

float BikeCamera::ClampAngle(float angle, float min, float max) {
    // The namespace is spelled out because the plain name would find this member again and
    // recurse.
    return cameras::ClampAngle(angle, min, max);
}

void BikeCamera::Start() {
    thisAnime = game_object().GetComponent<engine::Animator>();
    // The pivot is the camera's parent, so moving it carries the camera along.
    panner = transform().parent();
    if (!theMP)
        theMP = world().FindFirst<Zelnor_Pan>();
    if (!thePCS)
        thePCS = world().FindFirst<Photography_CameraScript>(true);
    if (!target)
        return;
    if (auto* bike = target->GetComponent<vehicle::BikeControl>()) {
        bikeScript = bike;
        myRigidbody = target->GetComponent<engine::Rigidbody>();
        cameraSwitchView = bike->bikeSetting.cameraSwitchView;
        BikerMan = bike->bikeSetting.bikerMan;
        // A point that is already set wins here, unlike in ChangerBikeTarget.
        if (!panningPoint)
            panningPoint = bike->bikeSetting.CameraPanner;
    }
}

void BikeCamera::ChangerBikeTarget(vehicle::BikeControl& bike) {
    target = &bike.game_object();
    bikeScript = &bike;
    myRigidbody = target->GetComponent<engine::Rigidbody>();
    cameraSwitchView = bike.bikeSetting.cameraSwitchView;
    // Replaced even when set; otherwise the pivot would go on following the previous bike.
    panningPoint = bike.bikeSetting.CameraPanner;
    BikerMan = bike.bikeSetting.bikerMan;
}

// Looks the bike up on demand, so a control that arrives before the first Update still reaches it.
// The result is null without a target or when the target has no BikeControl.
vehicle::BikeControl* BikeCamera::Bike() {
    if (!bikeScript && target)
        bikeScript = target->GetComponent<vehicle::BikeControl>();
    return bikeScript.get();
}

vehicle::BikeAnimation* BikeCamera::Rider() const {
    return target ? target->GetComponentInChildren<vehicle::BikeAnimation>(true) : nullptr;
}

engine::Camera* BikeCamera::Cam() const {
    return game_object().GetComponent<engine::Camera>();
}

bool BikeCamera::PhotoModeOn() const {
    return thePCS && thePCS->is_active_and_enabled();
}

bool BikeCamera::RigDrivesCamera() const {
    const auto* rig = game_object().GetComponent<Zelnor_Camera>();
    return rig && rig->is_active_and_enabled();
}

// --- Riding controls -------------------------------------------------------------------------

void BikeCamera::BikeAccelForward(float amount) {
    // Logged even when there is no bike to receive it. The amount is stored as given, with no
    // clamping.
    LogEntered("BikeAccelForward", std::to_string(amount));
    if (auto* bike = Bike())
        bike->accelFwd = amount;
}

void BikeCamera::BikeAccelBack(float amount) {
    LogEntered("BikeAccelBack", std::to_string(amount));
    if (auto* bike = Bike())
        bike->accelBack = amount;
}

void BikeCamera::BikeSteer(float amount) {
    LogEntered("BikeSteer", std::to_string(amount));
    if (auto* bike = Bike())
        bike->steerAmount = amount;
}

void BikeCamera::BikeHandBrake(bool HBrakeing) {
    LogEntered("BikeHandBrake", HBrakeing ? "true" : "false");
    if (auto* bike = Bike())
        bike->brake = HBrakeing;
}

// Sets the request only. ChaseFov also waits for the bike's shifting flag before it widens the
// view for nitro.
void BikeCamera::BikeShift(bool Shifting) {
    LogEntered("BikeShift", Shifting ? "true" : "false");
    if (auto* bike = Bike())
        bike->shift = Shifting;
}

void BikeCamera::SetTriggerForRage() {
    if (auto* rider = Rider())
        rider->SetTriggerPointer();
}

void BikeCamera::ResetTriggerPoint() {
    if (auto* rider = Rider())
        rider->ReSetTriggerPointer();
}

void BikeCamera::SetTriggerForBrake() {
    if (auto* rider = Rider())
        rider->SetTriggerPointerForBrake();
}

void BikeCamera::RemoveTriggerforBrake() {
    if (auto* rider = Rider())
        rider->ResetTriggerPointerForBrake();
}

// --- Every frame -----------------------------------------------------------------------------

void BikeCamera::Update() {
    if (!target)
        return;
    const float dt = world().time().delta();
    // Looked up anew each frame, so a target that was changed without ChangerBikeTarget is
    // followed too.
    bikeScript = target->GetComponent<vehicle::BikeControl>();
    myRigidbody = target->GetComponent<engine::Rigidbody>();
    // Time since the bike left the ground, back to 0 on landing. DefaultCameraView uses it to hold
    // the field of view steady over short hops.
    if (const auto* bike = bikeScript.get())
        air_time_ = bike->grounded ? 0 : air_time_ + dt;

    // The pivot moves first: a view placed this frame must not be carried on by the bike's
    // step afterwards.
    FollowWithPivot();
    if (!PhotoModeOn())
        SwitchCamera(Switch);
    const engine::Input& input = world().input();
    if (input.GetKeyDown(engine::Key::kG) && scui)
        scui->CallOperation("ExtremeReset");
    if (input.GetKeyDown(engine::Key::kE))
        PoliceLightSwitch();
    ShowBikeUI();
    // The view for the old index has already been placed this frame; CameraSwitch places the new
    // one over it at once.
    if (input.GetKeyDown(engine::Key::kC))
        CameraSwitch();
    OrbitTimeout(dt);
}

void BikeCamera::FollowWithPivot() {
    // Only view 0 hangs on the pivot. The others set the camera's position themselves, so the
    // pivot stays put for them.
    if (!enablePanning || RigDrivesCamera() || Switch != 0 || !panner)
        return;
    // The pivot carries the camera: it must not drag a photo-mode or crash framing along.
    const vehicle::BikeControl* bike = bikeScript.get();
    if (PhotoModeOn() || (bike && bike->crash))
        return;
    // Without a panning point the pivot follows the bike's own position.
    if (engine::GameObject* point = panningPoint ? panningPoint.get() : target.get())
        panner->transform().SetPosition(point->transform().position());
}

void BikeCamera::OrbitTimeout(float dt) {
    if (!enablePanning || RigDrivesCamera())
        return;
    // The timeout call stands first so that it runs in every view; behind the Switch test it would
    // be skipped in view 0. Only the reset of the pan values is limited to the other views.
    if (OrbitTimedOut(theMP.get(), resetTime, dt, tempTimer, stoppedPanning) && Switch != 0)
        xPan = yPan = 0;
}

void BikeCamera::CameraSwitch() {
    // A view change waits while the pause panel is up, index included.
    if (PauseUI && PauseUI->active_in_hierarchy())
        return;
    Switch += 1;
    // The index runs from 0 up to and including the number of anchors. Two anchors give 0, 1, 2
    // and back to 0, so the far view needs a third entry although it reads none. With no anchors
    // it stays at 0.
    if (static_cast<int>(cameraSwitchView.size()) < Switch)
        Switch = 0;
    SwitchCamera(Switch);
}

void BikeCamera::SwitchCamera(int index) {
    if (PauseUI && PauseUI->active_in_hierarchy())
        return;
    // Update does not call this in photo mode, so from this class the branch is reached through
    // CameraSwitch.
    if (PhotoModeOn()) {
        // The free camera belongs to photo mode; it only needs to see everything.
        if (auto* cam = Cam())
            cam->culling_mask = EverythingMask;
        return;
    }
    if (RigDrivesCamera())
        return;
    switch (index) {
        case 0:
            if (!enablePanning) {
                DefaultCameraView();
                break;
            }
            {
                const float xi = theMP ? theMP->xInput : 0, yi = theMP ? theMP->yInput : 0;
                const float xv = theMP ? theMP->xVal : 0, yv = theMP ? theMP->yVal : 0;
                // A drag counts only when both pairs have a non-zero part. Without a Zelnor_Pan
                // all four are 0, which leads to the chase view.
                if ((xi == 0 && yi == 0) || (xv == 0 && yv == 0)) {
                    // An orbit not yet timed out holds the camera where the drag left it.
                    if (stoppedPanning)
                        DefaultCameraView();
                } else {
                    // From now on the chase view stays off, even after the drag ends, until this
                    // flag is true again.
                    stoppedPanning = false;
                    PannedCameraMovement();
                }
            }
            break;
        case 1:
            DriverCamView();
            break;
        case 2:
            FrontCamView();
            break;
        case 3:
            FarCameraAngle();
            break;
        default:
            break;
    }
}

// --- Views -----------------------------------------------------------------------------------

Vec3 BikeCamera::CrashLookPoint(const engine::GameObject& rider) {
    // Thrown off, the figure's root stays where it left the bike while its bones fly on: the
    // hips are where the body really is.
    if (const auto* rig = rider.GetComponent<engine::HumanoidRig>())
        if (engine::GameObject* hips = rig->bone(engine::HumanBone::kHips))
            return hips->transform().position();
    // Used when the rider has no humanoid rig or the rig has no hips bone.
    return rider.transform().position();
}

// Returns true when it has taken over, which tells the calling view to skip its own placing. It
// turns the camera but does not move it, so the camera watches the fall from where it was.
bool BikeCamera::CrashFraming() {
    const vehicle::BikeControl* bike = Bike();
    if (!bike || !bike->crash)
        return false;
    if (const engine::GameObject* look = BikerMan ? BikerMan.get() : target.get())
        transform().LookAt(CrashLookPoint(*look));
    if (auto* cam = Cam())
        cam->field_of_view = 60;
    return true;
}

// Null means that the caller has nothing left to do: there is no bike, or the crash framing has
// already aimed the camera. Clip and mask are set before that test, so what the driver view
// changed is undone even during a crash.
const vehicle::BikeControl* BikeCamera::PrepareChaseView() {
    const vehicle::BikeControl* bike = Bike();
    if (!bike)
        return nullptr;
    if (engine::Camera* cam = Cam()) {
        cam->near_clip = 0.3f;
        cam->culling_mask = EverythingMask;
    }
    return CrashFraming() ? nullptr : bike;
}

void BikeCamera::DefaultCameraView() {
    const vehicle::BikeControl* bike = PrepareChaseView();
    if (!bike)
        return;
    engine::Camera* cam = Cam();
    const float dt = world().time().delta();
    // The 60 only stands in when there is no Camera, and the result is then dropped.
    float fov = cam ? cam->field_of_view : 60;
    // In the first half second off the ground neither branch runs and the field of view holds.
    // With 50 nitro left the target is 50 / 5 + 95 = 105 on the ground and 50 / 5 + 75 = 85 in a
    // longer jump.
    if (bike->grounded)
        fov = ChaseFov(*bike, fov, dt, {5, 95, 75, 120, 2}, {12, 70, 70, 95, 5});
    else if (air_time_ >= 0.5f)
        fov = ChaseFov(*bike, fov, dt, {5, 75, 75, 110, 2.5f}, {5, 60, 60, 135, 2.5f});
    if (cam)
        cam->field_of_view = fov;
    Chase(Angle, height, distance);
}

void BikeCamera::FarCameraAngle() {
    const vehicle::BikeControl* bike = PrepareChaseView();
    if (!bike)
        return;
    engine::Camera* cam = Cam();
    const float dt = world().time().delta();
    float fov = cam ? cam->field_of_view : 60;
    // Ground and air are treated alike here, with lower ceilings than the near view: a speed of 60
    // aims at 72, and from 75 upwards the target stays at 75.
    fov = ChaseFov(*bike, fov, dt, {5, 75, 75, 90, 2}, {5, 60, 60, 75, 5});
    if (cam)
        cam->field_of_view = fov;
    // Fixed framing: the Angle, height and distance fields affect only the near chase view.
    Chase(10, 1.88f, 5.51f);
}

void BikeCamera::Chase(float pitch, float look_height, float max_distance) {
    if (!target)
        return;
    const engine::Transform& bt = target->transform();
    engine::Transform& t = transform();
    const float dt = world().time().delta();
    // Only the heading follows the bike, with a delay. Pitch is fixed and roll is 0, so a lean or
    // a raised front wheel does not tilt the view. yVelocity carries the damping from one frame to
    // the next and must not be reset in between.
    const float yaw = engine::SmoothDampAngle(t.rotation().EulerY(), bt.rotation().EulerY(),
                                              yVelocity, smooth, dt);
    const Quat rotation = Quat::Euler(pitch, yaw, 0);
    t.SetRotation(rotation);
    const Vec3 look = bt.position() + Vec3{0, look_height, 0};
    const Vec3 direction = rotation * Vec3::Back();
    // An obstacle between the look point and the camera's place shortens the distance: with a
    // limit of 5.51 and a hit at 3, the camera goes to 3.
    const float d = AdjustLineOfSight(look, direction, max_distance);
    // The blend depends on the fixed step, not the frame time. At 0.02 the factor is 1 and the
    // camera goes straight to its place; at 0.01 it covers half the gap per call.
    t.SetPosition(
        engine::Lerp(t.position(), look + direction * d, world().time().fixed_delta * 50));
}

void BikeCamera::DriverCamView() {
    // Without the first anchor the camera is left exactly as it was.
    if (cameraSwitchView.empty() || !cameraSwitchView[0])
        return;
    engine::Camera* cam = Cam();
    // The mask has to be widened here, because earlier frames of this view left helemtMask on the
    // camera.
    if (CrashFraming()) {
        if (cam)
            cam->culling_mask = EverythingMask;
        return;
    }
    // The game's time scale is left alone: a freeze or slow motion set by a race or the HUD
    // must outlast the driver view.
    if (cam) {
        // Eases towards 90: from 60 with dt 0.02 the first step gives 61.2.
        cam->field_of_view = Lerp(cam->field_of_view, 90, 2 * world().time().delta());
        cam->culling_mask = helemtMask;
        cam->near_clip = 0.4f;
    }
    FollowAnchor(0);
}

void BikeCamera::FrontCamView() {
    if (cameraSwitchView.size() < 2 || !cameraSwitchView[1])
        return;
    // The field of view is not set here, so it stays as the previous view left it unless a crash
    // sets it to 60.
    if (engine::Camera* cam = Cam()) {
        cam->near_clip = 0.3f;
        cam->culling_mask = EverythingMask;
    }
    if (CrashFraming())
        return;
    FollowAnchor(1);
}

// The caller must have checked that this anchor exists. The position is copied outright so the
// camera cannot trail the bike, while the rotation is eased, by a tenth of the remaining turn at
// dt 0.02.
void BikeCamera::FollowAnchor(int anchor) {
    const engine::Transform& a = cameraSwitchView[anchor]->transform();
    engine::Transform& t = transform();
    t.SetPosition(a.position());
    t.SetRotation(engine::Slerp(t.rotation(), a.rotation(), 5 * world().time().delta()));
}

void BikeCamera::PannedCameraMovement() {
    if (panner)
        xPan = TurnPanner(panner->transform(), theMP.get(), world().time().delta(), panSpeed);
}

float BikeCamera::AdjustLineOfSight(Vec3 from, Vec3 direction, float max_distance) {
    auto* physics = world().Get<engine::PhysicsWorld>();
    engine::RaycastHit hit;
    // A mask of 0 turns the test off. That, a missing physics world or a clear path all give the
    // full distance.
    if (physics && lineOfSightMask != 0 &&
        physics->Raycast(from, direction, max_distance, hit, lineOfSightMask))
        return hit.distance;
    return max_distance;
}

// --- HUD and developer keys ------------------------------------------------------------------

void BikeCamera::ShowBikeUI() {
    const vehicle::BikeControl* bike = Bike();
    if (!bike)
        return;
    // Gear and needle angle are stored even when their HUD elements are missing; each element is
    // optional and checked on its own.
    gearst = bike->currentGear;
    if (BikeUI.speedText)
        BikeUI.speedText->text = SpeedValueText(bike->groundSpeed, useMPH);
    if (BikeUI.Kmphtext)
        BikeUI.Kmphtext->text = std::string(SpeedUnitText(useMPH));
    if (BikeUI.GearText) {
        GearReadout g =
            GearText(gearst, bike->speed, bike->bikeSetting.automaticGear, bike->NeutralGear);
        // Moving the text out leaves the colour untouched, so it can still be read on the next
        // line.
        BikeUI.GearText->text = std::move(g.text);
        BikeUI.GearText->color = g.color;
    }
    thisAngle = NeedleAngle(bike->motorRPM);
    // The sign is flipped: a needle angle of 90 becomes a turn of -90 about Z.
    if (BikeUI.tachometerNeedle)
        BikeUI.tachometerNeedle->transform().SetLocalRotation(Quat::Euler(0, 0, -thisAngle));
    if (BikeUI.nitroBar) {
        // The last argument tells the gauge whether the bike's regenerate timer has passed its
        // delay.
        const NitroReadout n =
            NitroGauge(bike->NoS, bike->maxNOS, bike->shifting,
                       bike->NoSRegenerateTime > vehicle::BikeControl::kNoSRegenerateDelay);
        BikeUI.nitroBar->fill_amount = n.fill;
        BikeUI.nitroBar->color = n.color;
    }
}

void BikeCamera::PoliceLightSwitch() {
    Police_Lights* lights = target ? target->GetComponentInChildren<Police_Lights>(true) : nullptr;
    if (!lights)
        return;
    // Flipped only once lights have been found, so a key press on a bike without them does not
    // change the stored state.
    PLValue = PLValue == 0 ? 1 : 0;
    lights->TurnLights(PLValue == 1);
}

// A reference member added to this class needs a line here as well, and a list needs one call per
// element, as for cameraSwitchView.
void BikeCamera::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(thisAnime);
    remap.Apply(target);
    remap.Apply(BikerMan);
    remap.Apply(thePCS);
    for (auto& anchor : cameraSwitchView) remap.Apply(anchor);
    remap.Apply(BikeUI.tachometerNeedle);
    remap.Apply(BikeUI.barShiftGUI);
    remap.Apply(BikeUI.speedText);
    remap.Apply(BikeUI.Kmphtext);
    remap.Apply(BikeUI.GearText);
    remap.Apply(BikeUI.nitroBar);
    remap.Apply(PauseUI);
    remap.Apply(myRigidbody);
    remap.Apply(scui);
    remap.Apply(bikeScript);
    remap.Apply(theMP);
    remap.Apply(panningPoint);
    remap.Apply(panner);
}

bool BikeCamera::CallOperation(std::string_view name) {
    // Holds only operations without arguments. The riding controls that take an amount or a flag
    // cannot be called by name through this table.
    static constexpr engine::Operation<BikeCamera> kOperations[] = {
        {"CameraSwitch", &BikeCamera::CameraSwitch},
        {"PoliceLightSwitch", &BikeCamera::PoliceLightSwitch},
        {"ShowBikeUI", &BikeCamera::ShowBikeUI},
        {"SetTriggerForRage", &BikeCamera::SetTriggerForRage},
        {"ResetTriggerPoint", &BikeCamera::ResetTriggerPoint},
        {"SetTriggerForBrake", &BikeCamera::SetTriggerForBrake},
        {"RemoveTriggerforBrake", &BikeCamera::RemoveTriggerforBrake},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace cameras
