// The area border and the moving platforms, on a small fixture of two areas.
#include <gtest/gtest.h>

#include "engine/bullet/bullet_physics.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "hud/city_changer.h"
#include "hud/platforms.h"
#include "hud/selected_car_ui.h"

namespace {

using engine::GameObject;
using engine::Vec3;

class TwoAreas {
public:
    TwoAreas() {
        world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
        engine::World::BuildBatch batch(world);
        city = &world.CreateObject("City");
        moveable = &world.CreateObject("CityMoveable");
        tunnel = &world.CreateObject("Tunnel");
        harbour = &world.CreateObject("Harbour");
        // The border runs along world x at z = 100: the changer is turned so that its local −x
        // points to +z, the harbour's side.
        GameObject& border = world.CreateObject("Border");
        border.transform().SetPositionAndRotation({0, 0, 100}, engine::Quat::Euler(0, 90, 0));
        auto& box = border.AddComponent<engine::BoxCollider>();
        box.is_trigger = true;
        box.size = {4, 6, 20};
        changer = &border.AddComponent<hud::CityChanger>();
        changer->City = city;
        changer->CityMoveable = moveable;
        changer->OffraodTunnel = tunnel;
        changer->otherArea = harbour;
        rider = &world.CreateObject("Rider");
        rider->transform().SetPosition({0, 1, 90});
        auto& body = rider->AddComponent<engine::Rigidbody>();
        body.is_kinematic = true;
        rider->AddComponent<engine::BoxCollider>().size = {0.6f, 1.2f, 2};
    }
    /// Into the border volume, then out of it at `z`.
    void CrossTo(float z) {
        MoveTo(100);
        MoveTo(z);
    }
    void MoveTo(float z) {
        rider->transform().SetPosition({0, 1, z});
        for (int i = 0; i < 6; ++i) world.Frame(1.0f / 60);
    }
    bool MainShown() const {
        return city->active_self() && moveable->active_self() && tunnel->active_self();
    }
    bool MainHidden() const {
        return !city->active_self() && !moveable->active_self() && !tunnel->active_self();
    }

    engine::World world;
    GameObject *city, *moveable, *tunnel, *harbour, *rider;
    hud::CityChanger* changer;
};

TEST(AreaBorder, TheSideABodyLeavesTowardsDecidesTheArea) {
    TwoAreas areas;
    areas.MoveTo(90);
    EXPECT_FALSE(areas.harbour->active_self());
    EXPECT_TRUE(areas.MainShown());
    areas.CrossTo(110);
    EXPECT_TRUE(areas.harbour->active_self());
    EXPECT_TRUE(areas.MainHidden());
    // Back in and out again on the same side changes nothing; back to the city side restores it.
    areas.CrossTo(110);
    EXPECT_TRUE(areas.harbour->active_self());
    areas.CrossTo(90);
    EXPECT_FALSE(areas.harbour->active_self());
    EXPECT_TRUE(areas.MainShown());
}

TEST(AreaBorder, WithoutATunnelTheMainAreaStillSwitches) {
    TwoAreas areas;
    areas.changer->OffraodTunnel.reset();
    areas.CrossTo(110);
    EXPECT_TRUE(areas.harbour->active_self());
    EXPECT_FALSE(areas.city->active_self());
    EXPECT_TRUE(areas.tunnel->active_self());
}

// Along the parent's −z, by the scaled frame time.
TEST(MovingPlatform, MovesAlongItsParentsBackwardAxis) {
    engine::World world;
    GameObject& holder = world.CreateObject("Holder");
    holder.transform().SetRotation(engine::Quat::Euler(0, 90, 0));
    GameObject& platform = world.CreateObject("Platform", &holder);
    platform.AddComponent<hud::Platforms>().speed = 4;
    world.time().time_scale = 0.5f;
    for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60);
    const Vec3 p = platform.transform().position();
    EXPECT_NEAR(p.x, -2, 0.1f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
}

}  // namespace
