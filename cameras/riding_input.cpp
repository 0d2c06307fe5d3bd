/*
 * Merges fingers on the touch buttons with named controls polled from the engine's input, and
 * sends the result to the bike through the BikeCamera. Button events apply at once; Update then
 * polls the named controls, notices a change of bike, applies what is held and picks the bike's
 * control mode, in that order. What was last sent is remembered, so the camera's operations run on
 * changes only and not every frame. View and reset are taps, which act immediately and are not
 * held.
 */
#include "cameras/riding_input.h"

#include <cmath>

#include "cameras/bike_camera.h"
#include "cameras/zelnor_camera.h"
#include "engine/world.h"
#include "vehicle/bike_control.h"
#include "vehicle/current_bike.h"

namespace cameras {

namespace {

// Indexed by the enum's value, so the names must stay in the order of RideControl. They are also
// the names Update polls.
constexpr std::array<std::string_view, static_cast<int>(RideControl::kCount)> kNames = {
    "throttle", "brake", "left", "right", "handbrake", "nitro", "view", "reset"};

bool IsTap(RideControl c) {
    return c == RideControl::view || c == RideControl::reset;
}

/// Keyboard or gamepad stick in use this frame (what the simple control mode reads).
bool DevicesInUse(const engine::Input& in) {
    // The 0.01 threshold keeps a stick that rests slightly off centre from counting as in use.
    return std::fabs(in.GetAxis("Horizontal")) > 0.01f ||
           std::fabs(in.GetAxis("Vertical")) > 0.01f || in.GetButton("Jump") ||
           in.GetKey(engine::Key::kLeftShift) || in.GetKey(engine::Key::kRightShift);
}

}  // namespace

std::string_view RideControlName(RideControl c) {
    return kNames[static_cast<int>(c)];
}

void RidingInput::Start() {
    if (!camera)
        camera = game_object().GetComponent<BikeCamera>();
}

BikeCamera* RidingInput::Camera() {
    // Looked up again while the handle is empty, so a camera added after Start is still found; the
    // result may be null.
    if (!camera)
        camera = game_object().GetComponent<BikeCamera>();
    return camera.get();
}

bool RidingInput::Held(RideControl c) const {
    const int i = static_cast<int>(c);
    // Fingers and the polled state are kept apart, so letting go of one does not cancel the other.
    return fingers_[i] > 0 || scripted_[i];
}

void RidingInput::Press(RideControl c) {
    if (IsTap(c)) {
        Tap(c);
        return;
    }
    // A count rather than a flag: with two fingers on a button, lifting one keeps it held.
    ++fingers_[static_cast<int>(c)];
    Apply();
}

void RidingInput::Release(RideControl c) {
    int& n = fingers_[static_cast<int>(c)];
    // OnDisable clears the counts, so a late release may find zero and must not take it below.
    if (n > 0)
        --n;
    Apply();
}

void RidingInput::Tap(RideControl c) {
    if (c == RideControl::view) {
        // As the C key: both cameras on the object step their views; the one enabled shows it.
        if (BikeCamera* cam = Camera()) {
            cam->CameraSwitch();
            // The follow camera steps in either case, the rig only while it is active and enabled.
            auto* rig = cam->game_object().GetComponent<Zelnor_Camera>();
            if (rig && rig->is_active_and_enabled())
                rig->ChangeCamera();
        }
        return;
    }
    // A configured target takes precedence; without one the current bike is reset, and with
    // neither nothing happens.
    if (resetTarget) {
        resetTarget->CallOperation(resetOperation);
    } else if (auto* selection = world().FindFirst<vehicle::CurrentBike>()) {
        selection->CallOperation("ResetCurrentVehicle");
    }
}

void RidingInput::Apply() {
    BikeCamera* cam = Camera();
    if (!cam)
        return;
    // Testing also records the new state, so a second call for the same control in one pass
    // returns false.
    auto changed = [this](RideControl c) {
        const int i = static_cast<int>(c);
        if (sent_[i] == Held(c))
            return false;
        sent_[i] = Held(c);
        return true;
    };
    if (changed(RideControl::throttle)) {
        const bool on = sent_[static_cast<int>(RideControl::throttle)];
        cam->BikeAccelForward(on ? 1.0f : 0.0f);
        on ? cam->SetTriggerForRage() : cam->ResetTriggerPoint();
    }
    if (changed(RideControl::brake)) {
        const bool on = sent_[static_cast<int>(RideControl::brake)];
        cam->BikeAccelBack(on ? -1.0f : 0.0f);
        on ? cam->SetTriggerForBrake() : cam->RemoveTriggerforBrake();
    }
    // The results are ignored: these calls only keep sent_ up to date, as steering is compared
    // through sent_steer_.
    changed(RideControl::left);
    changed(RideControl::right);
    // Both thumbs on left and right cancel out.
    const float steer =
        (Held(RideControl::right) ? 1.0f : 0.0f) - (Held(RideControl::left) ? 1.0f : 0.0f);
    // Holding right sends 1, adding left sends 0, and then lifting right sends −1.
    if (steer != sent_steer_) {
        sent_steer_ = steer;
        cam->BikeSteer(steer);
    }
    if (changed(RideControl::handbrake))
        cam->BikeHandBrake(sent_[static_cast<int>(RideControl::handbrake)]);
    if (changed(RideControl::nitro))
        cam->BikeShift(sent_[static_cast<int>(RideControl::nitro)]);
}

void RidingInput::Update() {
    BikeCamera* cam = Camera();
    if (!cam)
        return;
    const engine::Input& in = world().input();
    for (int i = 0; i < kCount; ++i) {
        const auto c = static_cast<RideControl>(i);
        if (IsTap(c)) {
            // A tap needs the moment of pressing; polling its held state would repeat the view
            // change or reset every frame.
            if (in.GetControlDown(kNames[i]))
                Tap(c);
        } else {
            scripted_[i] = in.GetControl(kNames[i]);
        }
    }
    vehicle::BikeControl* bike =
        cam->target ? cam->target->GetComponent<vehicle::BikeControl>() : nullptr;
    if (bike != bike_.get()) {
        // A new bike gets whatever is held right now.
        bike_ = bike;
        // With the record cleared, Apply sees held controls as changes and sends them to the new
        // bike.
        sent_ = {};
        sent_steer_ = 0;
        if (bike) {
            // Controls that are not held cause no change in Apply, so the bike's own values are
            // zeroed here to agree with the cleared record.
            bike->accelFwd = bike->accelBack = bike->steerAmount = 0;
            bike->brake = bike->shift = false;
        }
    }
    // Must run before ChooseControlMode, which copies hand brake and nitro from sent_.
    Apply();
    if (bike)
        ChooseControlMode(*bike);
}

void RidingInput::ChooseControlMode(vehicle::BikeControl& bike) {
    bool touch = false;
    for (int i = 0; i < kCount; ++i)
        if (!IsTap(static_cast<RideControl>(i)) && Held(static_cast<RideControl>(i)))
            touch = true;
    // Held controls win over keyboard and stick; with neither in use the bike keeps its mode, so
    // letting go does not switch it.
    const vehicle::ControlMode wanted = touch ? vehicle::ControlMode::touch
                                        : DevicesInUse(world().input())
                                            ? vehicle::ControlMode::simple
                                            : bike.controlMode;
    if (wanted == bike.controlMode)
        return;
    bike.controlMode = wanted;
    if (wanted == vehicle::ControlMode::touch) {
        // The simple mode wrote hand brake and nitro from the keys; the buttons own them now.
        bike.brake = sent_[static_cast<int>(RideControl::handbrake)];
        bike.shift = sent_[static_cast<int>(RideControl::nitro)];
    }
}

void RidingInput::OnDisable() {
    // Lifted fingers are not reported to a hidden control; nothing stays held.
    fingers_ = {};
    scripted_ = {};
    // Sends the releases: throttle, brake and steering return to 0, and hand brake and nitro go
    // off.
    Apply();
}

void RidingInput::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(camera);
    remap.Apply(resetTarget);
    // The remembered bike is remapped too, since Update compares it with the camera's current one.
    remap.Apply(bike_);
}

}  // namespace cameras
