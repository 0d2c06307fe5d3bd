/*
 * Drives a physics world through its public objects and checks how rigid bodies move: falling and
 * resting, kinematic motion, force modes, centre of mass, rotation constraints, layer filtering,
 * stopped time and which body a collider belongs to. Each test builds its scene with the fixture's
 * helpers, changes component fields, then calls Step so that the simulation takes the changes up
 * and writes poses back to the transforms. Assertions read transforms, velocities or the fixture's
 * event log afterwards.
 */
#include "engine/physics/rigidbody.h"

#include "tests/engine/bullet/physics_fixture.h"

namespace physics_test {
namespace {

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, DroppedBoxComesToRestOnTheGround) {
    Ground();
    GameObject& box = DynamicBox("box", {0, 3, 0});
    Step(150);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.03f);
    auto* rb = box.GetComponent<Rigidbody>();
    EXPECT_LT(rb->velocity().Length(), 0.05f);
    EXPECT_LT(Angle(box.transform().rotation(), Quat::Identity()), 1.0f);
}

TEST_F(RigidbodyTest, KinematicBodyIsNotPushedAndGoesWherePut) {
    Ground();
    GameObject& platform = DynamicBox("platform", {0, 1, 0}, {4, 0.5f, 4}, 10);
    auto* kin = platform.GetComponent<Rigidbody>();
    kin->is_kinematic = true;
    GameObject& heavy = DynamicBox("heavy", {0.5f, 3, 0}, Vec3::One(), 500);
    Step(60);
    // Exact equality on purpose: under a 500 kg load the pose must come back bit for bit, without
    // solver drift or rounding.
    EXPECT_EQ(platform.transform().position(), Vec3(0, 1, 0));
    // The platform's top is at 1 + 0.25 = 1.25, and half the unit box above it gives 1.75.
    EXPECT_NEAR(heavy.transform().position().y, 1.75f, 0.05f);

    // Put by the transform: a teleport.
    platform.transform().SetPosition({0, 1, 10});
    Step();
    EXPECT_EQ(platform.transform().position(), Vec3(0, 1, 10));
    // MovePosition sweeps and pushes what is in the way.
    GameObject& block = DynamicBox("block", {0, 1, 13}, Vec3::One(), 1);
    // 50 steps of 0.1 m take the platform from z = 10 to 15. Its front face starts at 12 and ends
    // at 17, so a block that began at 13 can only pass 16.9 by being pushed.
    for (int i = 1; i <= 50; ++i) {
        kin->MovePosition({0, 1, 10 + 0.1f * i});
        Step();
    }
    EXPECT_NEAR(platform.transform().position().z, 15, 1e-4f);
    EXPECT_GT(block.transform().position().z, 16.9f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected_dv;  // for 10 units on a 2 kg body over one 0.02 s step
    };
    // With F = 10, m = 2 and dt = 0.02: force gives F·dt/m = 0.1, acceleration F·dt = 0.2, impulse
    // F/m = 5 and velocity change F = 10.
    for (Case c : {Case{ForceMode::kForce, 0.1f}, Case{ForceMode::kAcceleration, 0.2f},
                   Case{ForceMode::kImpulse, 5.0f}, Case{ForceMode::kVelocityChange, 10.0f}}) {
        GameObject& o = DynamicBox("b", {0, 50, 0}, Vec3::One(), 2);
        auto* rb = o.GetComponent<Rigidbody>();
        rb->use_gravity = false;
        rb->AddForce({10, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(rb->velocity().x, c.expected_dv, 1e-3f) << static_cast<int>(c.mode);
        Step();  // a continuous force lasts one step only
        EXPECT_NEAR(rb->velocity().x, c.expected_dv, 1e-3f) << static_cast<int>(c.mode);
        // The next case puts its body in the same place, so this one has to be gone at once.
        world.DestroyImmediate(o);
    }
}

TEST_F(RigidbodyTest, ForceAtAPointOffTheCentreOfMassTurnsTheBody) {
    GameObject& o = DynamicBox("b", {0, 50, 0}, {1, 1, 1}, 1);
    auto* rb = o.GetComponent<Rigidbody>();
    rb->use_gravity = false;
    rb->SetCenterOfMass({0, -0.5f, 0});
    // A step without forces: moving the centre of mass must not shift the object, so the centre
    // reads 50 − 0.5 = 49.5.
    Step();
    EXPECT_NEAR(rb->world_center_of_mass().y, 49.5f, 1e-4f);
    // The point lies 0.5 above the centre of mass, so the angular impulse is (0, 0.5, 0) × (10, 0,
    // 0) = (0, 0, −5). The linear part is unaffected by the offset: 10 / 1 kg = 10 m/s.
    rb->AddForceAtPosition({10, 0, 0}, {0, 50, 0}, ForceMode::kImpulse);
    Step();
    // Pushing +X above the centre of mass spins it about −Z.
    EXPECT_LT(rb->angular_velocity().z, -0.1f);
    EXPECT_NEAR(rb->velocity().x, 10, 1e-3f);
}

TEST_F(RigidbodyTest, FrozenRollStaysFrozenUnderTorqueAndImpacts) {
    Ground();
    GameObject& bike = DynamicBox("bike", {0, 0.5f, 0}, {0.4f, 1, 2}, 200);
    bike.transform().SetRotation(Quat::Euler(0, 90, 0));  // its roll axis is world X now
    auto* rb = bike.GetComponent<Rigidbody>();
    // The frozen axis is the body's own Z. With the 90° yaw, a freeze about world Z would leave
    // this roll free and the test would fail.
    rb->constraints = kFreezeRotationZ;
    for (int i = 0; i < 100; ++i) {
        // Applied anew in each pass, because a continuous torque acts for one step only.
        rb->AddRelativeTorque({0, 0, 5000});
        rb->AddRelativeTorque({0, 800, 0});
        if (i == 20) {
            GameObject& hit = DynamicBox("hit", {-3, 1.2f, 0}, {0.3f, 0.3f, 0.3f}, 50);
            hit.GetComponent<Rigidbody>()->SetVelocity({30, 0, 0});
        }
        Step();
        // Yaw keeps the right axis level and roll tilts it, so its y measures roll alone; 0.01 is
        // about 0.6°.
        Vec3 right = bike.transform().right();
        ASSERT_NEAR(right.y, 0, 0.01f) << "rolled at step " << i;
    }
    // The free axes still turn.
    EXPECT_GT(Angle(bike.transform().rotation(), Quat::Euler(0, 90, 0)), 10);
}

TEST_F(RigidbodyTest, LayerMatrixDecidesWhichBodiesTouch) {
    Ground();
    // Only the pair 0 and 8 is switched off, so solid must still land on the same ground that
    // ghost falls through.
    world.layers().SetCollides(0, 8, false);
    GameObject& ghost = DynamicBox("ghost", {0, 2, 0});
    ghost.layer = 8;
    GameObject& solid = DynamicBox("solid", {3, 2, 0});
    Log(solid);
    Log(ghost);
    Step(60);
    // 60 steps are 1.2 s, about 7 m of free fall from y = 2, well past the limit.
    EXPECT_LT(ghost.transform().position().y, -2);
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.05f);
    EXPECT_NE(std::find(events.begin(), events.end(), "solid:hit:ground"), events.end());
    // Events start with the name of the logged object; rfind from position 0 matches only there,
    // so this rejects whatever ghost itself reported.
    for (const auto& e : events) EXPECT_EQ(e.rfind("ghost", 0), std::string::npos) << e;
}

TEST_F(RigidbodyTest, TimeScaleOrStepLengthZeroFreezesPhysics) {
    GameObject& box = DynamicBox("box", {0, 10, 0});
    world.time().time_scale = 0;
    Step(10);
    EXPECT_EQ(box.transform().position().y, 10);
    world.time().time_scale = 1;
    world.time().fixed_delta = 0;
    // Frames are given their own length here, so time goes on while the fixed step is zero. The
    // loop must also return: using up a frame in steps of zero length would never end.
    for (int i = 0; i < 10; ++i) world.Frame(0.02f);
    EXPECT_EQ(box.transform().position().y, 10);
    world.time().fixed_delta = 0.02f;
    Step(10);
    // Falling again shows that the body was held, not dropped from the simulation.
    EXPECT_LT(box.transform().position().y, 10);
}

TEST_F(RigidbodyTest, ChildCollidersBelongToTheNearestBodyAbove) {
    GameObject& root = world.CreateObject("root");
    root.transform().SetPosition({0, 20, 0});
    GameObject& child = world.CreateObject("child", &root);
    child.transform().SetLocalPosition({0, -1, 0});
    auto& box = child.AddComponent<BoxCollider>();
    // The collider exists before any body does; adding the Rigidbody to the parent later must
    // still claim it.
    EXPECT_EQ(box.attached_rigidbody(), nullptr);
    auto& rb = root.AddComponent<Rigidbody>();
    EXPECT_EQ(box.attached_rigidbody(), &rb);
    // The centroid of the colliders is the centre of mass unless set.
    EXPECT_NEAR(rb.center_of_mass().y, -1, 1e-5f);
    Step(10);
    EXPECT_LT(root.transform().position().y, 20);
    EXPECT_EQ(child.transform().position().y, root.transform().position().y - 1);
    // A disabled body no longer owns colliders, although the component is still on the root.
    rb.SetEnabled(false);
    EXPECT_EQ(box.attached_rigidbody(), nullptr);
}

TEST_F(RigidbodyTest, UntouchableKinematicBodyFollowsItsObjectAndComesBackWherePut) {
    // A kinematic body without colliders (a ragdoll bone while the rider rides) is out of the
    // simulation; switched on it must start from where its object is now.
    Ground();
    GameObject& carrier = world.CreateObject("carrier");
    GameObject& bone = world.CreateObject("bone", &carrier);
    bone.transform().SetLocalPosition({0, 2, 0});
    auto& rb = bone.AddComponent<Rigidbody>();
    rb.is_kinematic = true;
    auto& box = bone.AddComponent<BoxCollider>();
    box.SetEnabled(false);
    for (int i = 1; i <= 20; ++i) {
        carrier.transform().SetLocalPosition({0.5f * i, 0, 0});
        Step();
        // Without colliders the body still has to report its object's current place after each
        // step, here moved by the parent alone.
        EXPECT_EQ(rb.world_center_of_mass(), bone.transform().position());
        EXPECT_EQ(bone.transform().position(), Vec3(0.5f * i, 2, 0));
    }
    // Both switches come before the next step, so the body enters the simulation dynamic and with
    // its collider.
    rb.is_kinematic = false;
    box.SetEnabled(true);
    Step(100);
    // The carrier moved 0.5 m per step, 25 m/s. Ending at x = 10 shows that the body starts from
    // the last pose and does not inherit that speed.
    EXPECT_NEAR(bone.transform().position().x, 10, 0.05f);
    EXPECT_NEAR(bone.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb.world_center_of_mass().y, 0.5f, 0.05f);
    // Kinematic and without colliders again: it stays where it came to rest.
    rb.is_kinematic = true;
    box.SetEnabled(false);
    Step(5);
    EXPECT_NEAR(bone.transform().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace physics_test
