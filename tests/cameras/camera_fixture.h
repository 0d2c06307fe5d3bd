#pragma once
// A riding camera rig on a parked bike, headless: the bike has its camera anchors (driver, front,
// far), a panning point and a Zelnor_Camera_Config but no wheels, so nothing drives it and the
// tests write its state by hand. The camera object sits under a pivot and carries a Camera, the
// race camera rig (disabled unless a test enables it) and the follow camera. The UI system runs
// so the on-screen controls can be pressed.

#include <gtest/gtest.h>

#include "cameras/bike_camera.h"
#include "cameras/zelnor_camera.h"
#include "cameras/zelnor_camera_config.h"
#include "cameras/zelnor_pan.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "tests/engine/ui/ui_fixture.h"
#include "vehicle/bike_control.h"

namespace camera_test {

using engine::GameObject;
using engine::Vec3;

class CameraTest : public wheelie_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::LogCapture quiet;  // the wheel-less bike says it will not ride
        {
            engine::World::BuildBatch batch(world);
            bike_obj = &world.CreateObject("Bike");
            bike = &bike_obj->AddComponent<vehicle::BikeControl>();
            driver_anchor = &Child(*bike_obj, "DriverAnchor", {0, 1.5f, 0.1f});
            front_anchor = &Child(*bike_obj, "FrontAnchor", {0, 1.2f, 3});
            far_anchor = &Child(*bike_obj, "FarAnchor", {0, 3, -8});
            panner_point = &Child(*bike_obj, "Panner", {0, 1, 0});
            look_point = &Child(*bike_obj, "LookPoint", {0, 1.2f, 0});
            bike->bikeSetting.cameraSwitchView = {driver_anchor, front_anchor, far_anchor};
            bike->bikeSetting.CameraPanner = panner_point;
            auto& config = bike_obj->AddComponent<cameras::Zelnor_Camera_Config>();
            config.defaultCamPoint = look_point;
            config.camPanner = panner_point;
            config.internalCamPoint = driver_anchor;
            config.camPosOffset = {0, 0.1f, 0};

            pivot = &world.CreateObject("Pivot");
            cam_obj = &world.CreateObject("Camera", pivot);
            cam_obj->transform().SetLocalPosition({0, 3, -6});
            cam = &cam_obj->AddComponent<engine::Camera>();
            rig = &cam_obj->AddComponent<cameras::Zelnor_Camera>();
            rig->target = bike;
            rig->SetEnabled(false);
            follow = &cam_obj->AddComponent<cameras::BikeCamera>();
            follow->target = bike_obj;
        }
        Frame();
    }

    GameObject& Child(GameObject& parent, const char* name, Vec3 at) {
        GameObject& o = world.CreateObject(name, &parent);
        o.transform().SetLocalPosition(at);
        return o;
    }
    /// Runs `seconds` of frames at 60 per second.
    void Run(float seconds) {
        for (int n = static_cast<int>(seconds * 60 + 0.5f); n > 0; --n) Frame();
    }
    /// Lets the race camera rig drive the camera instead of the follow camera.
    void UseRig() {
        rig->SetEnabled(true);
        Frame();
    }

    GameObject* bike_obj = nullptr;
    vehicle::BikeControl* bike = nullptr;
    GameObject* driver_anchor = nullptr;
    GameObject* front_anchor = nullptr;
    GameObject* far_anchor = nullptr;
    GameObject* panner_point = nullptr;
    GameObject* look_point = nullptr;
    GameObject* pivot = nullptr;
    GameObject* cam_obj = nullptr;
    engine::Camera* cam = nullptr;
    cameras::Zelnor_Camera* rig = nullptr;
    cameras::BikeCamera* follow = nullptr;
};

}  // namespace camera_test
