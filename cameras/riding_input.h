#pragma once
// The held state of the on-screen riding controls. Fingers on the buttons and the named controls
// of a scripted timeline ("throttle", "brake", "left", "right", "handbrake", "nitro", "view",
// "reset") both land here and reach the bike only through the follow camera's operations, so a
// script rides exactly as a finger would. It also picks the bike's control mode: touch while any
// on-screen or scripted control is held, simple (keyboard, gamepad stick) once keys or the stick
// are used with no control held; with nothing held the last mode stays.
// Sits on the camera object next to BikeCamera.

#include <array>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace vehicle {
class BikeControl;
}

namespace cameras {

class BikeCamera;

/// The on-screen controls by name.
enum class RideControl : int {
    throttle,
    brake,
    left,
    right,
    handbrake,
    nitro,
    view,
    reset,
    kCount
};

/// The scripted-control name of `c` ("throttle" …).
std::string_view RideControlName(RideControl c);

class RidingInput : public engine::Cloneable<RidingInput> {
public:
    /// Receives the operations; the BikeCamera on this object when empty.
    engine::Ref<BikeCamera> camera;
    /// Receives `resetOperation` from the reset control; when empty the bike selection's
    /// "ResetCurrentVehicle" is used.
    engine::Ref<engine::Component> resetTarget;
    std::string resetOperation = "ResetCurrentVehicle";

    /// A finger went down on a held control (each finger counts once), or tapped view / reset.
    void Press(RideControl c);
    /// A finger that went down on `c` lifted.
    void Release(RideControl c);
    /// `c` is held by a finger or the script.
    bool Held(RideControl c) const;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "RidingInput"; }

private:
    static constexpr int kCount = static_cast<int>(RideControl::kCount);
    BikeCamera* Camera();
    /// Sends every held control whose state changed since it was last sent.
    void Apply();
    void Tap(RideControl c);
    void ChooseControlMode(vehicle::BikeControl& bike);
    std::array<int, kCount> fingers_{};
    std::array<bool, kCount> scripted_{};
    std::array<bool, kCount> sent_{};
    float sent_steer_ = 0;
    engine::Ref<vehicle::BikeControl> bike_;
};

}  // namespace cameras
