/*
 * Runs the camera in two steps per frame. Update settles the drift tilt, the view key, the pivot's
 * position and the orbit timeout; LateUpdate then picks the one movement method that fits the view
 * and the drag. Both chase views ease their distance and field of view from the bike's state and
 * leave the placing to Frame, while the driver view works through the driver anchor.
 * stoppedPanning links the steps: a drag clears it, a view change sets it, and OrbitTimeout hands
 * it to the timeout helper. Start has to come first, because the eases aim at the rest values it
 * records.
 */
#include "cameras/zelnor_camera.h"

#include <cmath>

#include "cameras/bike_camera.h"
#include "cameras/clamp_angle.h"
#include "cameras/orbit.h"
#include "cameras/zelnor_camera_config.h"
#include "cameras/zelnor_pan.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/render/camera.h"
#include "engine/render/color_aberration.h"
#include "engine/scene/operation_table.h"
#include "engine/scene/world.h"
#include "vehicle/bike_control.h"

namespace cameras {

using engine::GameObject;
using engine::Lerp;
using engine::LerpAngle;
using engine::Quat;
using engine::Vec3;

namespace {

// Also what FieldOfView reports when there is no engine camera, so the eases still have a number
// to start from.
constexpr float kStartFov = 40;

// Gives null when both are empty, so callers test the result before using it.
GameObject* Or(const engine::Ref<GameObject>& node, const engine::Ref<GameObject>& fallback) {
    return node ? node.get() : fallback.get();
}

}  // namespace

float Zelnor_Camera::ClampAngle(float angle, float min, float max) {
    return cameras::ClampAngle(angle, min, max);
}

void Zelnor_Camera::Start() {
    GameObject& self = game_object();
    thisT = &self;
    thisC = self.GetComponent<engine::Camera>();
    thisAnime = self.GetComponent<engine::Animator>();
    theVC = self.GetComponent<engine::ColorAberration>();
    if (theVC)
        theVC->SetEnabled(false);
    // The pivot is whatever parent the camera has at this moment. ChangeCamera later moves the
    // camera between this object and the driver anchor.
    panner = transform().parent();
    if (!theMP)
        theMP = world().FindFirst<Zelnor_Pan>();
    if (target)
        targetT = &target->game_object();
    // Anchors assigned beforehand win: the target's config is read here only while defaultCam is
    // still empty.
    if (!defaultCam && target)
        ChangeCarTarget(*target);

    // Whatever distances and heights were set before Start become the rest values. The eases
    // change only the current fields and aim at multiples of these, so the views can always find
    // their way back.
    initCamDistance = camDistance;
    initcamHeight = camHeight;
    initCloseCamDistance = closeCamDistance;
    SetFieldOfView(kStartFov);
    // Covers a driver anchor that was assigned directly; ChangeCarTarget records the same position
    // when it supplies the anchor.
    if (driverCam)
        initPos = driverCam->transform().local_position();
    if (thisC) {
        // Clears the other layers first, so that only the movable layer carries a distance.
        thisC->layer_cull_distances.fill(0);
        thisC->layer_cull_distances[kMovableLayer] = movableDrawDistance;
    }
}

void Zelnor_Camera::ChangeCarTarget(vehicle::BikeControl& t) {
    target = &t;
    targetT = &t.game_object();
    auto* config = t.game_object().GetComponentInChildren<Zelnor_Camera_Config>(true);
    // The anchors are replaced as a set. One that is empty in the config empties the field here
    // too, and Frame and OrbitTimeout then fall back to targetT.
    if (config) {
        defaultCam = config->defaultCamPoint;
        panningPoint = config->camPanner;
        driverCam = config->internalCamPoint;
        // Has to be read before the driver view runs on this anchor, since that view writes the
        // position back every frame.
        if (driverCam)
            initPos = driverCam->transform().local_position();
        camPosOffset = config->camPosOffset;
    }
    if (auto* follow = game_object().GetComponent<BikeCamera>()) {
        follow->target = &t.game_object();
        follow->BikerMan = t.bikeSetting.bikerMan;
    }
}

void Zelnor_Camera::ChangeCamera() {
    engine::Transform& t = transform();
    // Dropping the orbit lets the new view move in the next LateUpdate instead of waiting for the
    // timeout.
    stoppedPanning = true;
    xPan = yPan = 0;
    switch (currentCamera) {
        case AllCams::defaultCamera:
            if (!driverCam) {  // a bike without a driver anchor skips the driver view
                currentCamera = AllCams::closeCamera;
                break;
            }
            // Done while the camera is still a child of the pivot, so it turns along with the
            // pivot before it moves to the driver anchor.
            if (panner && panningPoint)
                panner->transform().SetRotation(panningPoint->transform().rotation());
            t.SetParent(driverCam.get(), true);
            currentCamera = AllCams::driverCamera;
            break;
        case AllCams::driverCamera:
            // The anchor, not the camera, holds the driver view's turn, so it is squared up here
            // to match the pan angles zeroed above.
            if (driverCam)
                driverCam->transform().SetLocalRotation(Quat::Identity());
            t.SetParent(panner.get(), true);
            currentCamera = AllCams::closeCamera;
            break;
        case AllCams::closeCamera:
            t.SetParent(panner.get(), true);
            currentCamera = AllCams::defaultCamera;
            break;
    }
}

void Zelnor_Camera::Update() {
    if (enableDriftCam)
        DriftTilt();
    // Comes before OrbitTimeout and LateUpdate, so both already work with the new view in the
    // frame of the key press.
    if (world().input().GetKeyDown(engine::Key::kC))
        ChangeCamera();
    OrbitTimeout(world().time().delta());
}

void Zelnor_Camera::DriftTilt() {
    const vehicle::BikeControl* bike = target.get();
    if (!bike)
        return;
    bool tilt;
    if (enablePanning) {
        // While an orbit is being dragged the tilt keeps whatever state it had.
        if (theMP && theMP->xVal != 0 && theMP->yVal != 0)
            return;
        // Full lock is an exact 1 or -1; a steer of 0.99 gives no tilt. With panning enabled the
        // speed must also be above 40.
        tilt = !bike->driftingNow && std::fabs(bike->steer) == 1 && bike->speed > 40;
    } else {
        tilt = !bike->driftingNow && std::fabs(bike->steer) == 1;
    }
    if (tilt) {
        // At steer -1 and the default turnRotOffset of 10 the goal is -10 degrees. A 0.02 s frame
        // covers a fifth of the gap, so the offset goes from 0 to -2.
        camOffsetOnTurns =
            Lerp(camOffsetOnTurns, turnRotOffset * bike->steer, world().time().delta() * 10);
        camTilted = true;
        rightDrift = bike->steer == 1;
        leftDrift = !rightDrift;
    } else {
        // The offset drops to 0 at once; the eased yaw in Frame keeps the swing back smooth.
        leftDrift = rightDrift = camTilted = false;
        camOffsetOnTurns = 0;
    }
}

void Zelnor_Camera::OrbitTimeout(float dt) {
    if (!enablePanning)
        return;
    const bool driver = currentCamera == AllCams::driverCamera;
    // The pivot keeps up with the bike even while an orbit holds the chase view still, and carries
    // the camera along as its child.
    if (!driver && panner) {
        if (GameObject* point = Or(panningPoint, targetT))
            panner->transform().SetPosition(point->transform().position());
    }
    // The helper must stay left of the &&: with the driver test first, short-circuiting would skip
    // the timer in the chase views.
    if (OrbitTimedOut(theMP.get(), resetTime, dt, tempTimer, stoppedPanning) && driver)
        xPan = yPan = 0;
}

void Zelnor_Camera::LateUpdate() {
    const float xi = theMP ? theMP->xInput : 0, yi = theMP ? theMP->yInput : 0;
    const float xv = theMP ? theMP->xVal : 0, yv = theMP ? theMP->yVal : 0;
    if (currentCamera == AllCams::driverCamera) {
        // With the finger lifted this still pans, adding nothing, until stoppedPanning is set. The
        // rider's view therefore holds its angle for a while before easing straight.
        if (enablePanning && (xi != 0 || yi != 0 || !stoppedPanning))
            DriverViewPanning();
        else
            DriverViewCameraMovement();
        return;
    }
    if (!target)
        return;
    auto move = [this] {
        if (currentCamera == AllCams::closeCamera)
            CloseCameraMovement();
        else
            DefaultCameraMovement();
    };
    if (!enablePanning) {
        // Zelnor_Pan zeroes the input pair at once on release, so turning ends there even though
        // xVal and yVal are still decaying.
        move();
    } else if ((xi == 0 && yi == 0) || (xv == 0 && yv == 0)) {
        // An orbit that has not timed out holds the camera where the drag left it.
        if (stoppedPanning)
            move();
    } else {
        stoppedPanning = false;
        PannedCameraMovement();
    }
}

void Zelnor_Camera::DefaultCameraMovement() {
    const vehicle::BikeControl* bike = target.get();
    if (!bike)
        return;
    const float dt = world().time().delta();
    float fov = FieldOfView();
    // Each ease covers a share of the remaining gap. From the rest distance 6 the goal is 7.2, and
    // a 0.02 s frame moves camDistance by 4% of 1.2, to 6.048.
    if (bike->shift && bike->NoS > 10 && bike->shifting) {
        fov = Lerp(fov, 50, dt);
        camDistance = Lerp(camDistance, initCamDistance * 1.2f, 2 * dt);
        camHeight = Lerp(camHeight, initcamHeight * 0.2f, 2 * dt);
        if (useColorAberration)
            SetAberration(true);
        PlayShake(true);
    } else {
        if (bike->accelBack != 0 || bike->brake || bike->driftingNow) {
            camDistance = Lerp(camDistance, initCamDistance * 1.05f, dt);
            fov = Lerp(fov, 45, 2 * dt);
        } else {
            // In the air these eases are followed by the ones below in the same frame, so the
            // values settle between both goals. With a rest height of 1.6, camHeight ends up
            // between 0.16 and 1.6, not at 0.16.
            if (!bike->grounded) {
                camDistance = Lerp(camDistance, initCamDistance * 1.5f, dt);
                fov = Lerp(fov, 50, 2 * dt);
                camHeight = Lerp(camHeight, initcamHeight * 0.1f, 2 * dt);
            }
            camHeight = Lerp(camHeight, initcamHeight, 2 * dt);
            if (bike->currentGear != 0) {
                fov = Lerp(fov, 45, dt);
                camDistance = Lerp(camDistance, initCamDistance * 1.05f, dt);
            } else {
                camDistance = Lerp(camDistance, initCamDistance, dt);
                fov = Lerp(fov, 45, 2 * dt);
            }
        }
        if (useColorAberration)
            SetAberration(false);
        PlayShake(false);
    }
    SetFieldOfView(fov);
    Frame(camHeight, camDistance, 5.5f);
}

// Eases its own distance but shares the camera's field of view with the default view, so a view
// change carries on from the current angle. The height is fixed at closeCamHeight.
void Zelnor_Camera::CloseCameraMovement() {
    const vehicle::BikeControl* bike = target.get();
    if (!bike)
        return;
    const float dt = world().time().delta();
    float fov = FieldOfView();
    if (bike->shift) {
        fov = Lerp(fov, 60, dt);
        closeCamDistance = Lerp(closeCamDistance, initCloseCamDistance * 1.2f, 2 * dt);
        if (useColorAberration)
            SetAberration(true);
        PlayShake(true);
    } else {
        // With a rest distance of 3.8, gears 1 and 2 aim at 3.99 and higher gears at 4.18; gear 0
        // or below returns to 3.8.
        const int gear = bike->currentGear;
        if (bike->accelBack != 0 || bike->brake || bike->driftingNow) {
            closeCamDistance = Lerp(closeCamDistance, initCloseCamDistance * 1.05f, dt);
            fov = Lerp(fov, 45, 2 * dt);
        } else if (gear == 1 || gear == 2) {
            fov = Lerp(fov, 50, dt);
            closeCamDistance = Lerp(closeCamDistance, initCloseCamDistance * 1.05f, dt);
        } else if (gear >= 3) {
            fov = Lerp(fov, 45, dt);
            closeCamDistance = Lerp(closeCamDistance, initCloseCamDistance * 1.1f, 2 * dt);
        } else {
            closeCamDistance = Lerp(closeCamDistance, initCloseCamDistance, dt);
            fov = Lerp(fov, 45, 2 * dt);
        }
        if (useColorAberration)
            SetAberration(false);
        PlayShake(false);
    }
    SetFieldOfView(fov);
    Frame(closeCamHeight, closeCamDistance, 0);
}

void Zelnor_Camera::Frame(float height_offset, float distance, float pitch) {
    const vehicle::BikeControl* bike = target.get();
    GameObject* look = Or(defaultCam, targetT);
    if (!bike || !look)
        return;
    const engine::Transform& bt = bike->transform();
    if (reversedViewAllowed) {
        // Two separate tests make a latch. Back input in gear 0 or below turns the view round, and
        // it stays so while coasting, until forward is pressed with back released.
        if (bike->accelBack != 0 && bike->currentGear <= 0)
            reversing = true;
        if (bike->accelBack == 0 && bike->accelFwd > 0)
            reversing = false;
    }
    const Vec3 centre = look->transform().position();
    float wanted_height = centre.y + height_offset;
    float wanted_yaw = bt.rotation().EulerY() + camOffsetOnTurns;
    if (reversing) {
        wanted_yaw += 180;
        // Seen from the front, the height counts from the bike's own position, not the look-at
        // point: an offset of 1.6 becomes 1.92 above it.
        wanted_height = bt.position().y + height_offset * 1.2f;
    }
    const float dt = world().time().delta();
    engine::Transform& t = transform();
    // Starts from the camera's present pose, so a new target or view is eased into. Yaw needs the
    // angle version: a plain lerp from 350 to 10 degrees would sweep back through 340.
    const float yaw = LerpAngle(t.rotation().EulerY(), wanted_yaw, rotLerpRate * dt);
    const float height = Lerp(t.position().y, wanted_height, posLerpRate * dt);
    Vec3 position = centre - (Quat::Euler(pitch, yaw, 0) * Vec3::Forward()) * distance;
    // Replaces the height that came from the pitch, so pitch only shortens the horizontal reach:
    // 5.5 degrees at distance 6 leaves about 5.97.
    position.y = height;
    t.SetPosition(position);
    // Must follow the move, since the direction to the centre depends on the new position.
    t.LookAt(centre);
}

void Zelnor_Camera::DriverViewCameraMovement() {
    if (!driverCam)
        return;
    const float dt = world().time().delta();
    engine::Transform& t = transform();
    engine::Transform& anchor = driverCam->transform();
    // Tested every frame, so the camera also moves over when driverCam changes with a new bike
    // while this view is on.
    if (t.parent() != driverCam.get())
        t.SetParent(driverCam.get(), true);
    t.SetLocalPosition(camPosOffset);
    anchor.SetLocalPosition(initPos);
    // Whatever turn the camera or its anchor still has (the view change, a dropped pan) eases
    // out on the anchor; the camera itself sits square on it.
    anchor.SetLocalRotation(
        engine::Slerp(anchor.local_rotation() * t.local_rotation(), Quat::Identity(), 5 * dt));
    // Must come after the anchor has taken over this rotation; clearing it earlier would lose the
    // turn and make the view jump.
    t.SetLocalRotation(Quat::Identity());

    if (const vehicle::BikeControl* bike = target.get(); bike && bike->shift) {
        float fov = FieldOfView();
        const int gear = bike->currentGear;
        if (gear == 1 || gear == 2) {
            fov = Lerp(fov, 55, dt);
            camDistance = Lerp(camDistance, initCamDistance * 1.1f, dt);
        } else if (gear >= 3) {
            fov = Lerp(fov, 50, dt);
            camDistance = Lerp(camDistance, initCamDistance * 1.2f, 2 * dt);
        } else {
            camDistance = Lerp(camDistance, initCamDistance, dt);
            fov = Lerp(fov, 50, 2 * dt);
        }
        SetFieldOfView(fov);
    }
    // A chase view may have left the nitro effects running, so this view switches them off itself.
    if (useColorAberration)
        SetAberration(false);
    PlayShake(false);
}

void Zelnor_Camera::DriverViewPanning() {
    if (!driverCam)
        return;
    const float dt = world().time().delta();
    engine::Transform& t = transform();
    engine::Transform& anchor = driverCam->transform();
    // Keeps LateUpdate coming back here once the input falls to zero.
    stoppedPanning = false;
    if (t.parent() != driverCam.get())
        t.SetParent(driverCam.get(), true);
    t.SetLocalPosition(camPosOffset);
    anchor.SetLocalPosition(initPos);
    const float xi = theMP ? theMP->xInput : 0, yi = theMP ? theMP->yInput : 0;
    // A 12 pixel movement in a 0.02 s frame adds 2.4 degrees.
    xPan += xi * dt * 10;
    yPan += yi * dt * 10;
    const Vec3 angles{-yPan, xPan, 0};
    // The stored pan is limited after this frame's angles were taken.
    xPan = engine::Clamp(xPan, -70.0f, 60.0f);
    yPan = engine::Clamp(yPan, -20.0f, 20.0f);
    // Turning the anchor lets DriverViewCameraMovement ease out the same rotation once the pan is
    // dropped.
    anchor.SetLocalRotation(
        Quat::Euler(ClampAngle(angles.x, -20, 20), ClampAngle(angles.y, -60, 60), 0));
    t.SetLocalRotation(Quat::Identity());
}

// Turns only the pivot; the camera swings round as its child, so it has to be parented there.
void Zelnor_Camera::PannedCameraMovement() {
    if (panner)
        xPan = TurnPanner(panner->transform(), theMP.get(), world().time().delta(), panSpeed);
}

// DriftTilt no longer runs on a disabled rig, so a side left set would stay set.
void Zelnor_Camera::OnDisable() {
    leftDrift = rightDrift = false;
}

void Zelnor_Camera::PlayShake(bool on) {
    engine::Animator* a = thisAnime.get();
    const std::string_view state = on ? "Camera Shake" : "No Shake";
    // A controller that lacks the state is passed over, a negative index meaning not found.
    if (!a || !a->controller() || a->controller()->FindState(state) < 0)
        return;
    // The view methods ask for a state every frame; the test keeps one that is already playing
    // from being started again.
    if (!a->IsInState(state))
        a->Play(state);
}

void Zelnor_Camera::SetAberration(bool on) {
    if (theVC && theVC->enabled() != on)
        theVC->SetEnabled(on);
}

float Zelnor_Camera::FieldOfView() const {
    return thisC ? thisC->field_of_view : kStartFov;
}

void Zelnor_Camera::SetFieldOfView(float fov) {
    if (thisC)
        thisC->field_of_view = fov;
}

// Covers every Ref field of the class; a new one has to be added here to be remapped.
void Zelnor_Camera::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(target);
    remap.Apply(defaultCam);
    remap.Apply(panningPoint);
    remap.Apply(panner);
    remap.Apply(targetT);
    remap.Apply(thisT);
    remap.Apply(thisC);
    remap.Apply(thisAnime);
    remap.Apply(theVC);
    remap.Apply(theMP);
    remap.Apply(driverCam);
}

// Lets callers run a listed method by its name; a further operation needs only a new row in the
// table.
bool Zelnor_Camera::CallOperation(std::string_view name) {
    static constexpr engine::Operation<Zelnor_Camera> kOperations[] = {
        {"ChangeCamera", &Zelnor_Camera::ChangeCamera},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace cameras
