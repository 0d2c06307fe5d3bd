/*
 * Puts a Ragdoll on an animated rider in a Bullet physics world and checks both directions of the
 * switch. While riding, the parts are kinematic with colliders off, the animator poses the bones,
 * and the ragdoll tracks bone velocities. SetActive(true) makes the bodies dynamic and hands them
 * those velocities; SetActive(false) puts back the pose held when it was switched on. Tests that
 * let physics or hand-made turns move the bones disable the animator as well, since it would
 * otherwise go on posing them.
 */
#include "engine/animation/ragdoll.h"

#include <gtest/gtest.h>

#include "content/procedural_clips.h"
#include "content/rider_skeleton.h"
#include "engine/animation/animator.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

using namespace engine;
using namespace content;

namespace {

constexpr float kDt = 1.0f / 50;

/// Carries the rider along +Z at a steady speed every physics step, as the bike does.
struct Carrier : Cloneable<Carrier> {
    float speed = 20;
    // Moving in the fixed step, by speed times the fixed delta, gives the same displacement in
    // each physics step and so a steady velocity to measure.
    void FixedUpdate() override {
        transform().SetLocalPosition(transform().local_position() +
                                     Vec3{0, 0, speed * world().time().fixed_delta});
    }
};

struct RagdollFixture : ::testing::Test {
    World world;
    // Declaration order is the order of construction: the physics world is provided first, then
    // the skeleton is built, and the animator and ragdoll are added to it last.
    PhysicsWorld& physics = world.Provide<PhysicsWorld>(CreateBulletPhysics(world));
    GameObject& rider = BuildRiderSkeleton(world);
    HumanoidRig& rig = *rider.GetComponent<HumanoidRig>();
    Animator& animator = rider.AddComponent<Animator>(clips::RiderController());
    Ragdoll& ragdoll = rider.AddComponent<Ragdoll>();

    // Local values leave out the rider's own movement, so poses can be compared after the rider
    // has travelled. Entries are in HumanBone order.
    std::vector<std::pair<Vec3, Quat>> LocalPose() const {
        std::vector<std::pair<Vec3, Quat>> out;
        for (int b = 0; b < kHumanBoneCount; ++b) {
            const Transform& t = rig.bone(static_cast<HumanBone>(b))->transform();
            out.emplace_back(t.local_position(), t.local_rotation());
        }
        return out;
    }
    // Position and rotation have separate tolerances, in metres and degrees, and failures name the
    // bone.
    void ExpectPose(const std::vector<std::pair<Vec3, Quat>>& want, float tol_m,
                    float tol_deg) const {
        auto now = LocalPose();
        for (int b = 0; b < kHumanBoneCount; ++b) {
            EXPECT_LT(Distance(now[b].first, want[b].first), tol_m)
                << HumanBoneName(static_cast<HumanBone>(b));
            EXPECT_LT(Angle(now[b].second, want[b].second), tol_deg)
                << HumanBoneName(static_cast<HumanBone>(b));
        }
    }
    Transform& Bone(HumanBone b) { return rig.bone(b)->transform(); }
    Rigidbody& Body(HumanBone b) { return *rig.bone(b)->GetComponent<Rigidbody>(); }
    Collider& Shape(HumanBone b) { return *rig.bone(b)->GetComponent<Collider>(); }
    /// Every part kinematic with its collider off (riding), or dynamic with it on (thrown).
    void ExpectBodies(bool simulated) {
        for (int b = 0; b < kHumanBoneCount; ++b) {
            auto bone = static_cast<HumanBone>(b);
            EXPECT_EQ(Body(bone).is_kinematic, !simulated) << HumanBoneName(bone);
            EXPECT_EQ(Shape(bone).enabled(), simulated) << HumanBoneName(bone);
        }
    }
    /// A static box whose top is at y = 0.
    void Ground() {
        GameObject& g = world.CreateObject("ground");
        // The box is 1 high and centred at y = -0.5, and it reaches from z = -20 to z = 80,
        // leaving room for the rider to slide on along +Z.
        g.transform().SetPosition({0, -0.5f, 30});
        auto& box = g.AddComponent<BoxCollider>();
        box.size = {40, 1, 100};
        box.friction = 0.8f;
    }
};

TEST_F(RagdollFixture, LayoutGivesEveryBoneABodyAndEveryJointAParent) {
    ASSERT_EQ(ragdoll.parts().size(), static_cast<size_t>(kHumanBoneCount));
    // The bones form a tree, so one joint links each bone to its parent and the root goes without.
    ASSERT_EQ(ragdoll.joints().size(), static_cast<size_t>(kHumanBoneCount - 1));
    float mass = 0;
    for (const auto& p : ragdoll.parts()) {
        EXPECT_GT(p.mass, 0) << HumanBoneName(p.bone);
        mass += p.mass;
    }
    EXPECT_NEAR(mass, ragdoll.settings.total_mass, 0.01f);
    for (const auto& p : ragdoll.parts()) {
        if (p.bone != HumanBone::kRightUpperArm)
            continue;
        EXPECT_EQ(p.shape, RagdollShape::kCapsule);
        // Axis 1 is y, along the bone. The origin is the shoulder, so a capsule of length L
        // centred at -L / 2 runs from 0 down to the elbow at -L.
        EXPECT_EQ(p.axis, 1);
        EXPECT_NEAR(p.size.y, RiderProportions{}.upper_arm, 1e-4f)
            << "the capsule spans shoulder to elbow";
        EXPECT_NEAR(p.center.y, -RiderProportions{}.upper_arm / 2, 1e-4f);
    }
    for (const auto& j : ragdoll.joints()) {
        EXPECT_EQ(j.parent, HumanBoneParent(j.bone));
        EXPECT_NEAR(j.twist_axis.Length(), 1, 1e-4f);
        EXPECT_GT(j.swing1_degrees, 0);
    }
}

TEST_F(RagdollFixture, SwitchedOffTheRigSnapsBackToTheAnimatedPose) {
    for (int i = 0; i < 20; ++i) world.Frame(kDt);
    auto animated = LocalPose();
    // The crash: ragdoll on, animator off, and the bodies throw the bones about.
    ragdoll.SetActive(true);
    animator.SetEnabled(false);
    for (int b = 0; b < kHumanBoneCount; ++b) {
        Transform& t = Bone(static_cast<HumanBone>(b));
        // The shift and turn grow with the bone's index, so the bones are also pulled apart from
        // each other: bone 3 moves 0.9 m in x and is turned by 51 degrees about x.
        t.SetPosition(t.position() + Vec3{0.3f * b, -1.0f, 0.5f});
        t.SetRotation(Quat::Euler(17.0f * b, 40, 90) * t.rotation());
    }
    world.Frame(kDt);
    EXPECT_GT(Distance(Bone(HumanBone::kHips).local_position(), animated[0].first), 0.5f)
        << "the animator is off";
    // The animator is still off and no frame runs before the check, so the ragdoll itself has to
    // write the saved local pose back.
    ragdoll.SetActive(false);
    ExpectPose(animated, 1e-5f, 1e-3f);
    ExpectBodies(false);
    world.Frame(kDt);
    ExpectPose(animated, 1e-5f, 1e-3f);  // the kinematic bodies leave the bones be
    animator.SetEnabled(true);
    // The clip moves on from here, so the match is now only to a centimetre and a degree.
    world.Frame(kDt);
    ExpectPose(animated, 0.01f, 1.0f);  // the idle breathes on
}

struct LimitCase {
    const char* what;
    HumanBone bone;
    Vec3 euler;  // applied in the bone's own frame
    bool within;
};

TEST_F(RagdollFixture, JointLimitsAreMeasuredFromThePoseTheRagdollWentOnWith) {
    // One frame poses the rider; with the animator then off, the angles applied below are the only
    // change to the bones.
    world.Frame(kDt);
    animator.SetEnabled(false);
    // Angles are in degrees on top of the current pose. Knees and elbows act as hinges, where 4
    // degrees of twist already fails; the shoulder swings widely but does not allow 50 degrees of
    // twist.
    const LimitCase cases[] = {
        {"untouched", HumanBone::kHips, {}, true},
        {"knee bends a little", HumanBone::kRightLowerLeg, {40, 0, 0}, true},
        {"knee bends too far", HumanBone::kRightLowerLeg, {75, 0, 0}, false},
        {"knee bends sideways", HumanBone::kLeftLowerLeg, {0, 0, 4}, false},
        {"knee twists", HumanBone::kLeftLowerLeg, {0, 4, 0}, false},
        {"elbow bends", HumanBone::kRightLowerArm, {-50, 0, 0}, true},
        {"elbow twists", HumanBone::kRightLowerArm, {0, 4, 0}, false},
        {"shoulder swings wide", HumanBone::kLeftUpperArm, {50, 0, 40}, true},
        {"upper arm twists too far", HumanBone::kLeftUpperArm, {0, 50, 0}, false},
        {"head turns", HumanBone::kHead, {0, 25, 0}, true},
        {"head turns backwards", HumanBone::kHead, {0, 120, 0}, false},
    };
    for (const auto& c : cases) {
        // Switching on takes the current pose as the zero of the limits. No frame runs before the
        // check, so physics cannot correct the turn, and switching off restores the pose for the
        // next case.
        ragdoll.SetActive(true);
        Transform& t = Bone(c.bone);
        t.SetLocalRotation(t.local_rotation() * Quat::Euler(c.euler));
        EXPECT_EQ(ragdoll.WithinLimits(), c.within) << c.what;
        ragdoll.SetActive(false);
    }
}

TEST_F(RagdollFixture, TracksBoneVelocitiesForTheHandOver) {
    rider.AddComponent<Carrier>();
    for (int i = 0; i < 10; ++i) world.Frame(kDt);
    for (HumanBone b : {HumanBone::kHips, HumanBone::kHead, HumanBone::kLeftFoot}) {
        // Read while the ragdoll is still off: velocities have to be tracked during riding to be
        // ready at the switch.
        Vec3 v = ragdoll.bone_velocity(b);
        EXPECT_NEAR(v.z, 20, 0.5f) << HumanBoneName(b);
        EXPECT_TRUE(IsFinite(v));
    }
}

TEST_F(RagdollFixture, VelocitiesFollowABoneMappedAnewBetweenSteps) {
    GameObject& post = world.CreateObject("post");  // stands still beside the moving rider
    rider.AddComponent<Carrier>();
    for (int i = 0; i < 10; ++i) world.Frame(kDt);
    ASSERT_NEAR(ragdoll.bone_velocity(HumanBone::kHead).z, 20, 0.5f);
    // The post is at another place, so a position kept from the old head must not be compared with
    // the post's as if one bone had jumped between them.
    rig.SetBone(HumanBone::kHead, &post);
    for (int i = 0; i < 3; ++i) world.Frame(kDt);
    EXPECT_NEAR(ragdoll.bone_velocity(HumanBone::kHead).Length(), 0, 1e-3f);
}

TEST_F(RagdollFixture, SwitchedOnAtRidingSpeedItFallsTumblesAndComesToRest) {
    using B = HumanBone;
    Ground();
    rider.transform().SetPosition({0, 0.4f, 0});  // feet on the pegs, above the road
    auto& carrier = rider.AddComponent<Carrier>();
    for (int i = 0; i < 10; ++i) world.Frame(kDt);
    ExpectBodies(false);

    // No frame runs between this and the switch, so the bodies receive the velocity tracked at 20
    // m/s and not the carrier's new speed of zero.
    carrier.speed = 0;  // the rider leaves the bike
    ragdoll.SetActive(true);
    animator.SetEnabled(false);
    ExpectBodies(true);
    const Vec3 start = Bone(B::kHips).position();
    const Quat start_rotation = Bone(B::kHips).rotation();
    world.Frame(kDt);
    // A bound of 15 out of 20 leaves room for what joints and contacts take away in the first
    // frame.
    for (int b = 0; b < kHumanBoneCount; ++b)
        EXPECT_GT(Body(static_cast<B>(b)).velocity().z, 15)
            << HumanBoneName(static_cast<B>(b)) << ": the bones' speed goes to the bodies";

    float turned = 0;
    // With the frame above, this makes 150 frames or 3 s, time enough to fall, slide and settle.
    for (int step = 1; step < 150; ++step) {
        world.Frame(kDt);
        for (int b = 0; b < kHumanBoneCount; ++b) {
            const Transform& t = Bone(static_cast<B>(b));
            const Quat q = t.rotation();
            // Adding the four components tests them together, since one NaN or infinity makes the
            // sum non-finite. Stopping at the first failure names the step where it began.
            ASSERT_TRUE(IsFinite(t.position()) && std::isfinite(q.x + q.y + q.z + q.w))
                << HumanBoneName(static_cast<B>(b)) << " at step " << step;
        }
        // Keeps the largest turn seen, because a tumbling body can end up close to its starting
        // orientation.
        turned = std::max(turned, Angle(Bone(B::kHips).rotation(), start_rotation));
    }
    EXPECT_GT(Bone(B::kHips).position().z - start.z, 5) << "it flew on";
    EXPECT_LT(Bone(B::kHips).position().y, 0.3f) << "it lies on the road";
    EXPECT_GT(turned, 45) << "it tumbled";
    for (int b = 0; b < kHumanBoneCount; ++b)
        EXPECT_LT(Body(static_cast<B>(b)).velocity().Length(), 0.1f)
            << HumanBoneName(static_cast<B>(b)) << " comes to rest";
    // Limits hold to within the solver's give, the hinged elbows and knees included.
    EXPECT_TRUE(ragdoll.WithinLimits(2));
}

}  // namespace
