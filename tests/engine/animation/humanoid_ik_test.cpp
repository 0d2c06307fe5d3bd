/*
 * Checks the IK step that runs after a rider's skeleton has been posed by an Animator. Goals come
 * from components that receive OnAnimatorIK or from hooks added to the animator, and they are set
 * anew in each pass; the results are read as world positions and rotations of the rig's bones.
 * Both World::Frame and Animator::Play pose the skeleton and run the pass, so Play serves to
 * compare poses at one clip time without advancing it.
 */
#include "engine/animation/humanoid_ik.h"

#include <gtest/gtest.h>

#include "content/rider_skeleton.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_ik_receiver.h"
#include "engine/animation/humanoid_rig.h"
#include "engine/scene/world.h"

using namespace engine;
using namespace content;

namespace {

constexpr float kDt = 1.0f / 50;

/// Sets the goals it holds in every IK pass, as the rider's hand and foot placement does.
struct GoalSetter : Cloneable<GoalSetter>, AnimatorIKReceiver {
    IKGoal goal = IKGoal::kRightHand;
    Vec3 position;
    Quat rotation;
    // By default a goal pulls the limb to a position and leaves its rotation to the animation.
    float position_weight = 1, rotation_weight = 0;
    int passes = 0;
    void OnAnimatorIK(Animator& a) override {
        ++passes;
        a.SetIKPosition(goal, position);
        a.SetIKRotation(goal, rotation);
        a.SetIKPositionWeight(goal, position_weight);
        a.SetIKRotationWeight(goal, rotation_weight);
    }
};

struct RiderFixture : ::testing::Test {
    World world;
    // Members are built in declaration order: the skeleton needs the world, and the rig below is
    // looked up on the finished skeleton.
    GameObject& rider = BuildRiderSkeleton(world);
    HumanoidRig& rig = *rider.GetComponent<HumanoidRig>();
    std::shared_ptr<AnimatorController> machine = std::make_shared<AnimatorController>();
    Animator* animator = nullptr;

    RiderFixture() {
        // A seated pose with bent elbows, so "animated" differs from the built skeleton.
        auto seated = std::make_shared<AnimationClip>("seated", true);
        // The right upper arm swings from -40 to -50 degrees over one second, so poses match only
        // when they are taken at the same clip time. The other bones have a single key and hold
        // still.
        seated
            ->RotationEuler(std::string(HumanBonePath(HumanBone::kRightUpperArm)),
                            {{0, {-40, 0, 10}}, {1, {-50, 0, 10}}})
            .RotationEuler(std::string(HumanBonePath(HumanBone::kRightLowerArm)),
                           {{0, {-30, 0, 0}}})
            .RotationEuler(std::string(HumanBonePath(HumanBone::kLeftUpperLeg)), {{0, {-80, 0, 0}}})
            .RotationEuler(std::string(HumanBonePath(HumanBone::kLeftLowerLeg)), {{0, {80, 0, 0}}});
        machine->AddState("Seated", seated);
        // Standing off the origin and turned by 30 degrees, the rider's frame differs from the
        // world's, so mixing up the two would miss the goals.
        rider.transform().SetLocalPosition({1, 0, 2});
        rider.transform().SetLocalRotation(Quat::Euler(0, 30, 0));
    }
    GoalSetter& Setter() { return rider.AddComponent<GoalSetter>(); }
    // Kept apart from Setter so that a test can choose which component is added first. A setter
    // added earlier already takes part in the frame run here.
    void StartAnimator() {
        animator = &rider.AddComponent<Animator>(machine);
        world.Frame(kDt);
    }
    Vec3 Pos(HumanBone b) const { return rig.bone(b)->transform().position(); }
    // Ordered by the value of HumanBone, so a bone cast to int is its index.
    std::vector<Vec3> Pose() const {
        std::vector<Vec3> out;
        for (int b = 0; b < kHumanBoneCount; ++b) out.push_back(Pos(static_cast<HumanBone>(b)));
        return out;
    }
};

TEST_F(RiderFixture, DefaultSkeletonHasEveryBoneWithPlausibleProportions) {
    ASSERT_TRUE(rig.complete());
    // The head joint sits at the base of the head, so the head's size is added to reach the full
    // standing height.
    float height = Pos(HumanBone::kHead).y + RiderProportions{}.head_size;
    EXPECT_NEAR(height, 1.75f, 0.05f);
    EXPECT_LT(Pos(HumanBone::kLeftHand).x - rider.transform().position().x,
              Pos(HumanBone::kRightHand).x);
    // Summing joint to joint gives the limb's length however it is bent.
    float arm = Distance(Pos(HumanBone::kRightUpperArm), Pos(HumanBone::kRightLowerArm)) +
                Distance(Pos(HumanBone::kRightLowerArm), Pos(HumanBone::kRightHand));
    float leg = Distance(Pos(HumanBone::kRightUpperLeg), Pos(HumanBone::kRightLowerLeg)) +
                Distance(Pos(HumanBone::kRightLowerLeg), Pos(HumanBone::kRightFoot));
    EXPECT_GT(leg, arm);
    EXPECT_NEAR(Pos(HumanBone::kRightFoot).y, 0.06f, 0.01f);
}

// Naming the root joint ties the goal to the limb that has to reach it, so the cases keep their
// reach wherever the rider stands.
struct ReachCase {
    const char* what;
    IKGoal goal;
    HumanBone root, end;
    Vec3 offset;  // from the limb's root joint, in the rider's frame
};

TEST_F(RiderFixture, ReachableGoalIsMetWithinOneCentimetre) {
    const ReachCase cases[] = {
        {"handlebar ahead and below",
         IKGoal::kRightHand,
         HumanBone::kRightUpperArm,
         HumanBone::kRightHand,
         {0.05f, -0.2f, 0.4f}},
        {"close to the shoulder",
         IKGoal::kRightHand,
         HumanBone::kRightUpperArm,
         HumanBone::kRightHand,
         {0.05f, -0.05f, 0.1f}},
        {"across the body",
         IKGoal::kLeftHand,
         HumanBone::kLeftUpperArm,
         HumanBone::kLeftHand,
         {0.35f, -0.1f, 0.3f}},
        {"foot peg",
         IKGoal::kLeftFoot,
         HumanBone::kLeftUpperLeg,
         HumanBone::kLeftFoot,
         {0, -0.5f, 0.3f}},
        {"nearly straight",
         IKGoal::kRightFoot,
         HumanBone::kRightUpperLeg,
         HumanBone::kRightFoot,
         {0, -0.82f, 0.05f}},
    };
    auto& setter = Setter();
    StartAnimator();
    for (const auto& c : cases) {
        // Turns the offset into world space. The clip rotates arm and leg bones but moves none of
        // their root joints, so the target computed here still fits after the frame below.
        Vec3 target = Pos(c.root) + rider.transform().rotation() * c.offset;
        setter.goal = c.goal;
        setter.position = target;
        world.Frame(kDt);
        EXPECT_LT(Distance(Pos(c.end), target), 0.01f) << c.what;
        // One frame at zero weight hands the limb back to the animation, so the next case does not
        // start from this one's solution.
        setter.position_weight = 0;
        world.Frame(kDt);
        setter.position_weight = 1;
    }
}

TEST_F(RiderFixture, UnreachableGoalStretchesTheArmStraightTowardsIt) {
    auto& setter = Setter();
    StartAnimator();
    Vec3 shoulder = Pos(HumanBone::kRightUpperArm);
    // The offset is about 2.08 m long, far beyond an arm's length.
    Vec3 target = shoulder + rider.transform().rotation() * Vec3{0.5f, 0.3f, 2.0f};
    setter.position = target;
    world.Frame(kDt);
    Vec3 s = Pos(HumanBone::kRightUpperArm), e = Pos(HumanBone::kRightLowerArm),
         h = Pos(HumanBone::kRightHand);
    RiderProportions p;
    // Shoulder and hand are as far apart as both bones together only when the elbow is fully
    // extended.
    EXPECT_NEAR(Distance(s, h), p.upper_arm + p.lower_arm, 1e-3f) << "the arm is straight";
    EXPECT_LT(Angle(e - s, target - s), 0.5f);
    EXPECT_LT(Angle(h - s, target - s), 0.5f);
    EXPECT_NEAR(Distance(s, shoulder), 0, 1e-5f) << "the shoulder stays put";
}

TEST_F(RiderFixture, WeightZeroLeavesTheAnimatedPose) {
    StartAnimator();
    world.Frame(kDt);
    std::vector<Vec3> animated = Pose();
    // Another animator run on the same clip time, this time with goals that weigh nothing.
    auto& setter = Setter();
    // A goal some 0.35 m away from the animated hand makes even a slight leak of the unweighted
    // goal visible.
    setter.position = Pos(HumanBone::kRightHand) + Vec3{0.2f, 0.2f, 0.2f};
    setter.rotation = Quat::Euler(40, 10, 0);
    setter.position_weight = 0;
    setter.rotation_weight = 0;
    // Replays the very moment the reference pose was taken at, since a further frame would move
    // the arm. No frame has run since the setter was added, so the passes counted below come from
    // Play itself.
    animator->Play("Seated", animator->normalized_time());
    std::vector<Vec3> weighed_nothing = Pose();
    for (int b = 0; b < kHumanBoneCount; ++b)
        EXPECT_LT(Distance(animated[b], weighed_nothing[b]), 1e-5f)
            << HumanBoneName(static_cast<HumanBone>(b));
    EXPECT_GT(setter.passes, 0);
}

TEST_F(RiderFixture, PoseReturnsToTheAnimationOnceTheWeightDrops) {
    auto& setter = Setter();
    StartAnimator();
    setter.position_weight = 0;
    // Play without a time brings the clip to the same moment here and further down, which makes
    // the two poses comparable.
    animator->Play("Seated");
    std::vector<Vec3> animated = Pose();
    setter.position = Pos(HumanBone::kRightUpperArm) + Vec3{0.1f, -0.3f, 0.3f};
    setter.position_weight = 1;
    // Repeated passes matter: if a solved pose became the input of the next one, the offset would
    // still be there after the weight drops.
    for (int i = 0; i < 10; ++i) world.Frame(kDt);
    EXPECT_GT(
        Distance(Pos(HumanBone::kRightHand), animated[static_cast<int>(HumanBone::kRightHand)]),
        0.05f);
    setter.position_weight = 0;
    animator->Play("Seated");
    EXPECT_LT(
        Distance(Pos(HumanBone::kRightHand), animated[static_cast<int>(HumanBone::kRightHand)]),
        1e-4f)
        << "IK never accumulates into the animated pose";
}

TEST_F(RiderFixture, PartialWeightsBlendPositionAndRotation) {
    auto& setter = Setter();
    StartAnimator();
    setter.position_weight = 0;
    animator->Play("Seated");
    Vec3 animated_hand = Pos(HumanBone::kRightHand);
    Quat animated_rot = rig.bone(HumanBone::kRightHand)->transform().rotation();
    // Moves the goal 0.1 m towards the shoulder, which keeps it within reach. At weight 0.5 the
    // hand should travel 0.05 m.
    Vec3 inwards = (Pos(HumanBone::kRightUpperArm) - animated_hand).Normalized() * 0.1f;
    setter.position = animated_hand + inwards;
    // The goal is turned 90 degrees from the animated hand, so half weight must leave 45 degrees
    // between the hand and where it started.
    setter.rotation = Quat::Euler(0, 90, 0) * animated_rot;
    setter.position_weight = 0.5f;
    setter.rotation_weight = 0.5f;
    animator->Play("Seated");
    EXPECT_LT(Distance(Pos(HumanBone::kRightHand), animated_hand + inwards * 0.5f), 0.01f);
    EXPECT_NEAR(Angle(rig.bone(HumanBone::kRightHand)->transform().rotation(), animated_rot), 45,
                0.5f);
    setter.rotation_weight = 1;
    animator->Play("Seated");
    EXPECT_NEAR(Angle(rig.bone(HumanBone::kRightHand)->transform().rotation(), setter.rotation), 0,
                0.1f);
}

TEST_F(RiderFixture, HooksFromOtherObjectsRunInTheIKPassWhileTheirOwnerLives) {
    GameObject& bike = world.CreateObject("bike");
    auto& owner = bike.AddComponent<GoalSetter>();  // only used as the hook's owner
    StartAnimator();
    int calls = 0;
    Vec3 target = Pos(HumanBone::kLeftUpperArm) + Vec3{0, -0.2f, 0.35f};
    // The hook holds calls and target by reference, so both must outlive the frames that call it.
    animator->AddIKHook(owner, [&](Animator& a) {
        ++calls;
        a.SetIKPosition(IKGoal::kLeftHand, target);
        a.SetIKPositionWeight(IKGoal::kLeftHand, 1);
    });
    world.Frame(kDt);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(Distance(Pos(HumanBone::kLeftHand), target), 0.01f);
    owner.SetEnabled(false);
    world.Frame(kDt);
    EXPECT_EQ(calls, 1);
    // Enabled again before the bike is destroyed, so that the last check shows the effect of the
    // missing owner and not of a disabled one.
    owner.SetEnabled(true);
    world.DestroyImmediate(bike);
    world.Frame(kDt);
    EXPECT_EQ(calls, 1) << "the hook went with its owner";
}

TEST_F(RiderFixture, ReceiversJoinAndLeaveTheIKPassWithTheComponentList) {
    GoalSetter& first = Setter();
    StartAnimator();
    // Added after the animator while the first setter came before it, so the pass has receivers on
    // both sides of it in the component list. The second one misses the first frame, hence 2
    // passes against 1.
    GoalSetter& second = Setter();
    world.Frame(kDt);
    EXPECT_EQ(first.passes, 2);
    EXPECT_EQ(second.passes, 1);
    world.Destroy(first);
    world.Frame(kDt);
    // The second receiver has moved up into the place the animator held.
    int before = second.passes;
    // A changed list must neither drop the remaining receiver nor call it twice, so the count has
    // to rise by exactly one.
    world.Frame(kDt);
    EXPECT_EQ(second.passes, before + 1);
}

TEST_F(RiderFixture, HeadLooksAtTheTargetWithinItsLimit) {
    StartAnimator();
    Transform& head = rig.bone(HumanBone::kHead)->transform();
    // Taken before a look target is set, so turns are measured from the animated direction.
    Vec3 ahead = head.rotation() * rig.head_forward;
    Vec3 right = head.rotation() * Vec3::Right();
    struct LookCase {
        const char* what;
        Vec3 direction;
        float weight;
        float expected_turn;
    };
    // Adding right * tan(30) to ahead gives a direction exactly 30 degrees aside. The one behind
    // lies about 174 degrees away, and its small sideways part decides which way the head turns
    // before it stops at 70.
    const LookCase cases[] = {
        {"30 degrees right", (ahead + right * std::tan(30 * kDeg2Rad)).Normalized(), 1, 30},
        {"half weight turns halfway", (ahead + right * std::tan(30 * kDeg2Rad)).Normalized(), 0.5f,
         15},
        {"behind is held at the limit", -ahead + right * 0.1f, 1, 70},
        {"weight zero", right, 0, 0},
    };
    for (const auto& c : cases) {
        animator->SetLookAtPosition(head.position() + c.direction * 3);
        animator->SetLookAtWeight(c.weight);
        animator->Play("Seated", animator->normalized_time());
        Vec3 now = head.rotation() * rig.head_forward;
        EXPECT_NEAR(Angle(ahead, now), c.expected_turn, 0.5f) << c.what;
        // At half weight or at the limit the head stops short of the target by design, so the
        // exact direction is checked only for the rest.
        if (c.weight == 1 && c.expected_turn < 70) {
            EXPECT_LT(Angle(now, c.direction), 0.5f) << c.what;
        }
    }
}

}  // namespace
