#pragma once
// The bike follow camera; the rider's touch controls reach the bike through it. It writes the
// control operations into the followed bike's drive controller, fires the rider's lean and brake
// poses, shows the speedometer, gear letter and tachometer needle, and moves the camera in one
// of four views (default chase, driver, front, far chase; C or the view button cycles them).
// When the race camera rig on the same object is enabled, the rig moves the camera instead.

#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/layers.h"
#include "services/speedometer.h"

namespace engine {
class Animator;
class Camera;
class Rigidbody;
}  // namespace engine
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
namespace vehicle {
class BikeAnimation;
class BikeControl;
}  // namespace vehicle

namespace cameras {

class Photography_CameraScript;
class Zelnor_Pan;

/// The speed, gear and rev widgets; each may be empty.
struct BikeUIClass {
    /// Turned about its centre by the engine revs.
    engine::Ref<engine::ui::Image> tachometerNeedle;
    /// The tachometer's dial behind the needle; not written by the camera.
    engine::Ref<engine::ui::Image> barShiftGUI;
    /// The speed number, and its unit ("Km/h" or "m/h").
    engine::Ref<engine::ui::Text> speedText;
    engine::Ref<engine::ui::Text> Kmphtext;
    /// The gear letter, coloured.
    engine::Ref<engine::ui::Text> GearText;
    /// The nitro reserve, a horizontal fill coloured by NitroGauge.
    engine::Ref<engine::ui::Image> nitroBar;
};

class BikeCamera final : public engine::Cloneable<BikeCamera, services::Speedometer> {
public:
    /// Found at start; may be empty.
    engine::Ref<engine::Animator> thisAnime;
    /// The followed bike's object (the one with its drive controller); empty before a bike is
    /// chosen.
    engine::Ref<engine::GameObject> target;
    /// Rider looked at after a crash (its hips when it has a humanoid rig); may be empty (the
    /// bike is looked at).
    engine::Ref<engine::GameObject> BikerMan;
    /// Culling mask of the driver view (hides the rider's own head), and of every other view.
    engine::LayerMask helemtMask = engine::kAllLayers;
    engine::LayerMask EverythingMask = engine::kAllLayers;
    /// Photo mode; while it is enabled the camera is left alone. May be empty.
    engine::Ref<Photography_CameraScript> thePCS;
    /// Yaw smoothing time, s.
    float smooth = 0.3f;
    /// Default view: distance (m), look-point height above the bike (m) and pitch (degrees).
    float distance = 5;
    float height = 1;
    float Angle = 20;
    /// Anchors from the bike's settings: [0] driver view, [1] front view, [2] far view.
    std::vector<engine::Ref<engine::GameObject>> cameraSwitchView;
    /// HUD widgets.
    BikeUIClass BikeUI;
    /// Layers that block the camera's line of sight.
    engine::LayerMask lineOfSightMask = 0;
    /// Orbit by dragging.
    bool enablePanning = true;
    /// Pause panel: no view is updated while it is shown. May be empty.
    engine::Ref<engine::GameObject> PauseUI;
    /// Yaw smoothing velocity, degrees per second.
    float yVelocity = 0;
    /// View index: 0 default, 1 driver, 2 front, 3 far.
    int Switch = 0;
    /// Gear shown.
    int gearst = 0;
    /// Tachometer needle angle, degrees.
    float thisAngle = -150;
    /// The followed bike's rigid body, refreshed every frame.
    engine::Ref<engine::Rigidbody> myRigidbody;
    /// Editor: the in-race HUD; G calls its "ExtremeReset" operation (a full reset). May be empty.
    engine::Ref<engine::Component> scui;
    /// Drive controller of the followed bike, refreshed every frame.
    engine::Ref<vehicle::BikeControl> bikeScript;
    /// Drag surface; looked up at start when empty; may be empty (no orbiting).
    engine::Ref<Zelnor_Pan> theMP;
    /// Pan angle of the orbit, degrees.
    float xPan = 0;
    float yPan = 0;
    /// Orbit easing rate, per second.
    float panSpeed = 10;
    /// No orbit in progress.
    bool stoppedPanning = true;
    /// Point the pivot follows: the bike's `CameraPanner`.
    engine::Ref<engine::GameObject> panningPoint;
    /// Panning pivot: the camera's parent at start; may be empty (no orbiting).
    engine::Ref<engine::GameObject> panner;
    /// Orbit timeout after the finger lifts, s, and its countdown.
    float resetTime = 4;
    float tempTimer = 4;
    // useMPH, the speed unit the settings write, comes with the base.
    /// Police-light toggle state, 0 or 1.
    int PLValue = 0;

    // --- Riding controls; each writes the followed bike's drive controller ---
    /// Throttle button, 0 … 1.
    void BikeAccelForward(float amount);
    /// Brake/reverse button, negative while pressed.
    void BikeAccelBack(float amount);
    /// Steering target, −1 (left) … 1 (right).
    void BikeSteer(float amount);
    /// Hand brake held.
    void BikeHandBrake(bool HBrakeing);
    /// Nitro held.
    void BikeShift(bool Shifting);

    // --- Rider poses; nothing without a followed bike ---
    void SetTriggerForRage();
    void ResetTriggerPoint();
    void SetTriggerForBrake();
    void RemoveTriggerforBrake();

    /// Follows `bike` from now on.
    void ChangerBikeTarget(vehicle::BikeControl& bike);
    /// Next view (the view button and C).
    void CameraSwitch();
    /// Runs view `index` for this frame; nothing while the pause panel is shown.
    void SwitchCamera(int index);
    /// Toggles the followed bike's police lights, when it has them.
    void PoliceLightSwitch();
    /// Refreshes the speed, gear and tachometer widgets.
    void ShowBikeUI();
    /// How far (m, at most `max_distance`) the camera may sit from `from` along `direction`
    /// before a wall on `lineOfSightMask` is in the way.
    float AdjustLineOfSight(engine::Vec3 from, engine::Vec3 direction, float max_distance);
    /// See cameras::ClampAngle.
    static float ClampAngle(float angle, float min, float max);

    /// The four views and the orbit, for this frame.
    void DefaultCameraView();
    void DriverCamView();
    void FrontCamView();
    void FarCameraAngle();
    void PannedCameraMovement();

    /// Photo mode is on.
    bool PhotoModeOn() const;
    /// The race camera rig on this object moves the camera instead of this component.
    bool RigDrivesCamera() const;
    /// Seconds the followed bike has been off the ground (0 while grounded).
    float AirTime() const { return air_time_; }

    void Start() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "BikeCamera"; }

private:
    vehicle::BikeControl* Bike();
    vehicle::BikeAnimation* Rider() const;
    engine::Camera* Cam() const;
    /// While crashed: the camera stays, looks at the rider and widens to 60°. True if crashed.
    bool CrashFraming();
    // The start every chase view shares (near clip, full mask); null when there is no bike or
    // the crash framing has taken the frame.
    const vehicle::BikeControl* PrepareChaseView();
    /// Where `rider`'s body is: its hips when it has a humanoid rig, else its node.
    static engine::Vec3 CrashLookPoint(const engine::GameObject& rider);
    /// Default and far views' chase: smoothed yaw, pitch, look point and line of sight.
    void Chase(float pitch, float look_height, float max_distance);
    void FollowAnchor(int anchor);
    /// In the default view the pivot (and the camera under it) keeps to the panning point.
    void FollowWithPivot();
    void OrbitTimeout(float dt);
    float air_time_ = 0;
};

}  // namespace cameras
