// Tail lights follow the throttle; the rider IK hint drives head and right hand.

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/render/lens_flare.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/world.h"
#include "hud/ik_check.h"
#include "hud/zelnor_brakes.h"
#include "vehicle/bike_control.h"

namespace {

using engine::GameObject;

TEST(Zelnor_Brakes, FlaresTakeTheThrottleAndTrailsShowOnlyUnderIt) {
    engine::World world;
    engine::LogCapture quiet;
    GameObject& bike = world.CreateObject("Bike");
    auto& control = bike.AddComponent<vehicle::BikeControl>();
    GameObject& flares = world.CreateObject("Flares", &bike);
    GameObject& trails = world.CreateObject("Trails", &bike);
    // The flares and the trail sit on children of the two group objects. The component is handed
    // only the groups and finds the flares below them.
    auto& left = world.CreateObject("L", &flares).AddComponent<engine::LensFlare>();
    auto& right = world.CreateObject("R", &flares).AddComponent<engine::LensFlare>();
    auto& trail = world.CreateObject("T", &trails).AddComponent<engine::TrailRenderer>();
    auto& brakes = bike.AddComponent<hud::Zelnor_Brakes>();
    brakes.brakeLights = &flares;
    brakes.trailLights = &trails;

    struct Case {
        float accel;
        bool trails;
    } cases[] = {{0, false}, {0.5f, true}, {-1, false}, {1, true}};
    // The cases share one bike and run in order, so the trails are switched on, off and on again.
    // A throttle of -1 reaches the flares unclamped but counts as no throttle for the trails.
    for (const Case& c : cases) {
        control.accel = c.accel;
        world.Frame(1.0f / 60);
        EXPECT_FLOAT_EQ(left.brightness, c.accel);
        EXPECT_FLOAT_EQ(right.brightness, c.accel);
        EXPECT_EQ(trail.game_object().active_self(), c.trails) << c.accel;
    }
    // Still two after four frames: the flares are not collected again on each update.
    EXPECT_EQ(brakes.allFlares.size(), 2u);
}

TEST(IK_Check, HeadAndHandFollowTheirTargetsWhenSet) {
    engine::World world;
    GameObject& rider = world.CreateObject("Rider");
    auto& animator = rider.AddComponent<engine::Animator>();
    auto& ik = rider.AddComponent<hud::IK_Check>();
    GameObject& hand = world.CreateObject("Hand");
    hand.transform().SetLocalPosition({0.3f, 1, 0.5f});
    // The component finds the Animator on its own object during this frame; the test never assigns
    // it.
    world.Frame(1.0f / 60);
    ASSERT_EQ(ik.animator.get(), &animator);
    // Held by reference, so the checks below see the goal as each OnAnimatorIK call leaves it.
    const auto& goal = animator.ik().goal(engine::IKGoal::kRightHand);

    // 0.4 is neither 0 nor 1, the two weights the component sets, so a head left alone can be told
    // from one it wrote to.
    animator.SetLookAtWeight(0.4f);
    ik.ikActive = true;
    ik.rightHandObj = &hand;
    ik.OnAnimatorIK(animator);
    EXPECT_FLOAT_EQ(animator.ik().look_at().weight, 0.4f);  // no look target: head untouched
    EXPECT_EQ(goal.position_weight, 1);
    EXPECT_EQ(goal.rotation_weight, 1);
    EXPECT_EQ(goal.position, hand.transform().position());

    GameObject& look = world.CreateObject("Look");
    look.transform().SetLocalPosition({0, 2, 5});
    ik.lookObj = &look;
    ik.OnAnimatorIK(animator);
    EXPECT_FLOAT_EQ(animator.ik().look_at().weight, 1);
    EXPECT_EQ(animator.ik().look_at().position, look.transform().position());

    // Both targets stay set, so the switch alone must bring the weights of hand and head back to
    // 0.
    ik.ikActive = false;
    ik.OnAnimatorIK(animator);
    EXPECT_EQ(goal.position_weight, 0);
    EXPECT_EQ(goal.rotation_weight, 0);
    EXPECT_EQ(animator.ik().look_at().weight, 0);
}

}  // namespace
