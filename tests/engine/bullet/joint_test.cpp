#include <algorithm>

#include "engine/physics/character_joint.h"
#include "tests/engine/bullet/physics_fixture.h"

namespace physics_test {
namespace {

/// A link of `length` metres hanging down from its object's origin (the pivot).
struct Link {
    GameObject* object;
    Rigidbody* body;
    CharacterJoint* joint;
};

class JointTest : public PhysicsTest {
protected:
    static constexpr float kLength = 0.8f;

    /// A capsule hanging from `pivot` (world), jointed to `parent` (null: the world).
    Link Hang(const std::string& name, Vec3 pivot, Link* parent, float swing, float twist,
              GameObject* under = nullptr) {
        GameObject& o = world.CreateObject(name, under);
        o.transform().SetPosition(pivot);
        World::BuildBatch batch(world);
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.radius = 0.06f;
        capsule.height = kLength;
        capsule.center = {0, -kLength / 2, 0};
        auto& rb = o.AddComponent<Rigidbody>();
        rb.mass = 2;
        auto& joint = o.AddComponent<CharacterJoint>();
        if (parent)
            joint.connected_body = parent->body;
        joint.axis = Vec3::Down();
        joint.swing_axis = Vec3::Right();
        joint.swing1_degrees = swing;
        joint.swing2_degrees = swing;
        joint.twist_degrees = twist;
        return {&o, &rb, &joint};
    }
    /// Swing of the child's axis away from its parent's (or from straight down), degrees.
    static float SwingOf(const Link& child, const Link* parent) {
        Vec3 down =
            parent ? parent->object->transform().TransformDirection(Vec3::Down()) : Vec3::Down();
        return Angle(child.object->transform().TransformDirection(Vec3::Down()), down);
    }
    /// Gap between where the child hangs and where the parent's lower end is, m.
    static float Gap(const Link& child, const Link& parent) {
        return Distance(child.object->transform().position(),
                        parent.object->transform().TransformPoint({0, -kLength, 0}));
    }
};

struct PendulumCase {
    const char* what;
    float swing;  // both half-spans, degrees
    Vec3 kick;    // velocity change of the lower link, m/s
};

TEST_F(JointTest, TwoBodyPendulumKeepsItsLimitAndItsAnchors) {
    const PendulumCase cases[] = {
        {"a narrow cone, kicked sideways", 20, {2.5f, 0, 0}},
        {"a wide cone, kicked forward", 60, {0, 0, 4}},
        {"a wide cone, kicked on the diagonal", 45, {2.5f, 0, -2.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Link top = Hang("top", {0, 5, 0}, nullptr, 10, 5);
        Link low = Hang("low", {0, 5 - kLength, 0}, &top, c.swing, 5);
        low.body->AddForce(c.kick, ForceMode::kVelocityChange);
        float widest = 0, worst_gap = 0, worst_pivot = 0;
        for (int i = 0; i < 150; ++i) {
            Step();
            widest = std::max(widest, SwingOf(low, &top));
            worst_gap = std::max(worst_gap, Gap(low, top));
            worst_pivot =
                std::max(worst_pivot, Distance(top.object->transform().position(), Vec3{0, 5, 0}));
            ASSERT_TRUE(IsFinite(low.object->transform().position()));
        }
        EXPECT_GT(widest, 0.8f * c.swing) << "the kick reaches the limit";
        EXPECT_LT(widest, c.swing + 3);
        EXPECT_LT(SwingOf(top, nullptr), 10 + 3);
        EXPECT_LT(worst_gap, 0.02f);
        EXPECT_LT(worst_pivot, 0.02f);
        world.DestroyImmediate(*low.object);
        world.DestroyImmediate(*top.object);
    }
}

TEST_F(JointTest, TwistIsHeldToItsHalfSpan) {
    Link top = Hang("top", {0, 5, 0}, nullptr, 5, 5);
    Link low = Hang("low", {0, 5 - kLength, 0}, &top, 30, 15);
    top.body->use_gravity = low.body->use_gravity = false;
    low.body->SetAngularVelocity({0, 3, 0});  // about the links' own axis
    float widest = 0;
    for (int i = 0; i < 60; ++i) {
        Step();
        Quat relative =
            top.object->transform().rotation().Inverse() * low.object->transform().rotation();
        widest = std::max(widest, Angle(relative, Quat::Identity()));
    }
    EXPECT_GT(widest, 12);
    EXPECT_LT(widest, 15 + 3);
}

TEST_F(JointTest, HingeTurnsOnlyAboutItsAxisAndWithinItsSpan) {
    struct HingeCase {
        const char* what;
        Vec3 kick;   // velocity change of the lower link, m/s
        Vec3 spin;   // angular velocity of the lower link, rad/s
        bool bends;  // whether the kick has a part the hinge lets through
    };
    const HingeCase cases[] = {
        {"kicked across its axis and along it", {2.5f, 0, 3}, {}, true},
        {"kicked only along its axis", {3, 0, 0}, {}, false},
        {"spun about the link", {}, {0, 4, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Link top = Hang("top", {0, 5, 0}, nullptr, 5, 5);
        Link low = Hang("low", {0, 5 - kLength, 0}, &top, 40, 30);
        low.joint->kind = JointKind::kHinge;  // about local X: the lower end swings in Y-Z
        top.joint->solver_iterations = low.joint->solver_iterations = 20;
        low.body->AddForce(c.kick, ForceMode::kVelocityChange);
        low.body->SetAngularVelocity(c.spin);
        float widest = 0, off_axis = 0, worst_gap = 0;
        for (int i = 0; i < 150; ++i) {
            Step();
            const Transform& tt = top.object->transform();
            Quat relative = tt.rotation().Inverse() * low.object->transform().rotation();
            Vec3 hinge = relative * Vec3::Right();  // the hinge axis seen from the parent
            off_axis = std::max(off_axis, Angle(hinge, Vec3::Right()));
            widest = std::max(widest, SwingOf(low, &top));
            worst_gap = std::max(worst_gap, Gap(low, top));
            ASSERT_TRUE(IsFinite(low.object->transform().position()));
        }
        // A hard sideways kick gives a few degrees for a step or two; the solver takes them back.
        EXPECT_LT(off_axis, 4) << "no twist or sideways swing, though their spans are wide";
        EXPECT_LT(widest, 40 + 3);
        if (c.bends)
            EXPECT_GT(widest, 0.8f * 40) << "the kick reaches the limit";
        else
            EXPECT_LT(widest, 5);
        EXPECT_LT(worst_gap, 0.02f);
        world.DestroyImmediate(*low.object);
        world.DestroyImmediate(*top.object);
    }
}

TEST_F(JointTest, SurvivesKinematicSwitchesRebuildsAndBodiesComingAndGoing) {
    Link top = Hang("top", {0, 5, 0}, nullptr, 10, 5);
    Link low = Hang("low", {0, 5 - kLength, 0}, &top, 40, 10);
    low.body->AddForce({3, 0, 0}, ForceMode::kVelocityChange);
    Step(10);

    // The top held by the game: the lower link hangs on and follows it.
    top.body->is_kinematic = true;
    Step();
    top.object->transform().SetPosition({2, 6, 0});
    Step(60);
    EXPECT_NEAR(Distance(top.object->transform().position(), {2, 6, 0}), 0, 1e-4f);
    EXPECT_LT(Gap(low, top), 0.02f);
    top.body->is_kinematic = false;
    Step(50);
    EXPECT_LT(Distance(top.object->transform().position(), {0, 5, 0}), 0.03f)
        << "back on its world pivot";

    // A collider added off-centre moves the centre of mass; the pivots stay where they were.
    auto& weight = low.object->AddComponent<SphereCollider>();
    weight.radius = 0.2f;
    weight.center = {0, -kLength, 0};
    Step(30);
    EXPECT_LT(Gap(low, top), 0.02f);

    // Its body gone, the joint is slack; back, it holds again from the original reference.
    low.body->SetEnabled(false);
    Step(10);
    EXPECT_GT(Gap(low, top), 0.0f);
    low.object->transform().SetPosition(top.object->transform().TransformPoint({0, -kLength, 0}));
    low.object->transform().SetRotation(top.object->transform().rotation());
    low.body->SetEnabled(true);
    Step(60);
    EXPECT_LT(Gap(low, top), 0.02f);
    EXPECT_LT(SwingOf(low, &top), 40 + 3);

    // The parent destroyed: the joint holds its child to the world where it was.
    world.DestroyImmediate(*top.object);
    Step(30);
    EXPECT_TRUE(IsFinite(low.object->transform().position()));
}

TEST_F(JointTest, LinkedBodiesCollideOnlyWhenAsked) {
    for (bool collide : {false, true}) {
        SCOPED_TRACE(collide ? "collision on" : "collision off");
        events.clear();
        // Two overlapping boxes, floating, jointed at their shared centre.
        GameObject& a = DynamicBox("a", {0, 5, 0});
        GameObject& b = DynamicBox("b", {0.3f, 5, 0});
        a.GetComponent<Rigidbody>()->use_gravity = false;
        b.GetComponent<Rigidbody>()->use_gravity = false;
        Log(a);
        auto& joint = b.AddComponent<CharacterJoint>();
        joint.connected_body = a.GetComponent<Rigidbody>();
        joint.enable_collision = collide;
        Step(5);
        bool hit = std::find(events.begin(), events.end(), "a:hit:b") != events.end();
        EXPECT_EQ(hit, collide);
        world.DestroyImmediate(a);
        world.DestroyImmediate(b);
    }
}

TEST_F(JointTest, BodiesUnderBodiesAreWrittenBackParentFirst) {
    // The child's body registers first, so writing in registration order would move it twice.
    GameObject& parent = world.CreateObject("parent");
    parent.transform().SetPosition({0, 10, 0});
    GameObject& child = world.CreateObject("child", &parent);
    child.transform().SetLocalPosition({1, 0, 0});
    GameObject& rider = world.CreateObject("rider", &parent);
    rider.transform().SetLocalPosition({-1, 0, 0});
    {
        World::BuildBatch batch(world);
        child.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        child.AddComponent<Rigidbody>();
        rider.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        rider.AddComponent<Rigidbody>().is_kinematic = true;
        parent.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        parent.AddComponent<Rigidbody>();
    }
    Step(25);
    float t = 25 * world.time().fixed_delta, fall = 0.5f * 9.81f * t * t;
    EXPECT_NEAR(parent.transform().position().y, 10 - fall, 0.05f);
    EXPECT_NEAR(child.transform().position().y, 10 - fall, 0.05f) << "free fall, like its parent";
    // A kinematic child rides along with its moving parent, body and all.
    EXPECT_NEAR(rider.transform().position().y, 10 - fall, 0.05f);
    physics->SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(
        physics->Raycast(rider.transform().position() + Vec3{0, 2, 0}, Vec3::Down(), 3, hit));
    EXPECT_EQ(&hit.collider->game_object(), &rider);
    EXPECT_NEAR(hit.distance, 1.75f, 0.01f);
}

}  // namespace
}  // namespace physics_test
