#pragma once
// The race camera rig: follows the rider's bike in a chase view, a closer chase view or the
// driver view (C cycles them), reacts to nitro, braking, air time, gear and full steering lock,
// and orbits around the bike while the drag surface is dragged, returning `resetTime` seconds
// after the finger lifts. Sits on the camera object; its parent is the panning pivot.

#include <cstdint>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class Animator;
class Camera;
class ColorAberration;
}  // namespace engine
namespace vehicle {
class BikeControl;
}

namespace cameras {

class Zelnor_Pan;

class Zelnor_Camera final : public engine::Cloneable<Zelnor_Camera> {
public:
    enum class AllCams : int32_t { defaultCamera = 0, closeCamera = 1, driverCamera = 2 };

    /// Layer whose objects vanish beyond `movableDrawDistance`.
    static constexpr int kMovableLayer = 13;

    /// Bike being followed; may be empty (nothing moves).
    engine::Ref<vehicle::BikeControl> target;
    /// Look-at and orbit centre of the chase views; from the bike's config.
    engine::Ref<engine::GameObject> defaultCam;
    /// Point the pivot follows; from the bike's config.
    engine::Ref<engine::GameObject> panningPoint;
    /// Panning pivot: the camera's parent at start; may be empty (no orbiting).
    engine::Ref<engine::GameObject> panner;
    /// The followed bike's object.
    engine::Ref<engine::GameObject> targetT;
    /// This camera's object.
    engine::Ref<engine::GameObject> thisT;
    /// Found at start; may be empty (then only the pose is driven).
    engine::Ref<engine::Camera> thisC;
    /// Plays "Camera Shake" / "No Shake"; found at start, may be empty.
    engine::Ref<engine::Animator> thisAnime;
    /// Nitro effect; found at start and disabled; may be empty.
    engine::Ref<engine::ColorAberration> theVC;
    AllCams currentCamera = AllCams::defaultCamera;
    /// Swing sideways at full steering lock.
    bool enableDriftCam = true;
    /// Orbit by dragging.
    bool enablePanning = true;
    /// Colour aberration during nitro.
    bool useColorAberration = true;
    /// Cull distance of layer 13, m.
    float movableDrawDistance = 10;
    /// Current and rest distance of the default view, m.
    float camDistance = 6;
    float initCamDistance = 6;
    /// Current and rest height offset of the default view, m.
    float camHeight = 1.6f;
    float initcamHeight = 1.6f;
    /// Height and yaw follow rates, per second.
    float posLerpRate = 10;
    float rotLerpRate = 10;
    /// Yaw offset of the drift tilt at full lock, degrees.
    float turnRotOffset = 10;
    /// The chase views swing to the front of the bike when reversing.
    bool reversedViewAllowed = true;
    /// The chase views look from the front.
    bool reversing = false;
    /// Current and rest distance of the close view, m.
    float closeCamDistance = 3.8f;
    float initCloseCamDistance = 3.8f;
    /// Height offset of the close view, m.
    float closeCamHeight = 1.1f;
    /// Drag surface; may be empty (no orbiting).
    engine::Ref<Zelnor_Pan> theMP;
    /// Accumulated pan angles, degrees.
    float xPan = 0;
    float yPan = 0;
    /// Orbit easing rate, per second.
    float panSpeed = 10;
    /// No orbit in progress.
    bool stoppedPanning = true;
    /// Seconds after the finger lifts before the orbit is dropped, and its countdown.
    float resetTime = 4;
    float tempTimer = 4;
    /// Driver-view anchor; from the bike's config.
    engine::Ref<engine::GameObject> driverCam;
    /// The camera's local offset in the driver view, m.
    engine::Vec3 camPosOffset;
    /// Rest local position of `driverCam`.
    engine::Vec3 initPos;
    /// Current drift-tilt yaw offset, degrees.
    float camOffsetOnTurns = 0;
    /// The drift tilt is on (the facing signs read it).
    bool camTilted = false;
    /// Side of the drift tilt (the drift reward reads them).
    bool leftDrift = false;
    bool rightDrift = false;

    /// Follows `t` from now on, framed by its Zelnor_Camera_Config; also retargets the bike
    /// follow camera on this object.
    void ChangeCarTarget(vehicle::BikeControl& t);
    /// Steps to the next view: default → driver → close → default.
    void ChangeCamera();
    /// The chase views' movement this frame.
    void DefaultCameraMovement();
    void CloseCameraMovement();
    void DriverViewCameraMovement();
    void DriverViewPanning();
    void PannedCameraMovement();
    /// See cameras::ClampAngle.
    static float ClampAngle(float angle, float min, float max);

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "Zelnor_Camera"; }

private:
    void DriftTilt();
    void OrbitTimeout(float dt);
    void PlayShake(bool on);
    void SetAberration(bool on);
    float FieldOfView() const;
    void SetFieldOfView(float fov);
    /// The chase views' framing shared by default and close views.
    void Frame(float height_offset, float distance, float pitch);
};

}  // namespace cameras
