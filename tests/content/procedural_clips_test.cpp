/*
 * Plays the generated animation clips in small worlds and measures what they do to bones,
 * positions, scales and colours. Each test builds the objects a controller expects, adds an
 * Animator, then starts a state by name or through parameters and advances the world in fixed 0.02
 * s frames. Values are read both partway through a clip and after its end, so the step lengths are
 * tied to the clips' timing: changing a duration in a clip usually means changing the steps here.
 * Where a value is read straight after Play, with no frame between, the clip's first pose has to
 * be applied at once.
 */
#include "content/procedural_clips.h"

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/animation/humanoid_rig.h"
#include "engine/scene/world.h"
#include "tests/engine/animation/tint_probe.h"

using namespace engine;
using namespace content;
using wheelie_test::TintProbe;

namespace {

constexpr float kDt = 1.0f / 50;

// The small margin stops rounding errors in the summed time from adding a frame: 0.1 s is five
// frames, not six. A length that is not a multiple of kDt is rounded up to the next frame.
void Step(World& w, float seconds) {
    for (float t = 0; t < seconds - 1e-5f; t += kDt) w.Frame(kDt);
}

// The members initialise in declaration order and each needs the one before it: the skeleton needs
// the world, and the rig is looked up on the finished rider.
struct RiderClipsTest : ::testing::Test {
    World world;
    GameObject& rider = BuildRiderSkeleton(world);
    HumanoidRig& rig = *rider.GetComponent<HumanoidRig>();
    Animator& animator = rider.AddComponent<Animator>(clips::RiderController());

    // Positions are taken in the rider's own space, where x points right and z forward, so the
    // checks do not depend on where the rider stands.
    Vec3 Local(HumanBone b) const {
        return rider.transform().InverseTransformPoint(rig.bone(b)->transform().position());
    }
    // One NaN or infinite bone is enough to fail, which catches a broken rotation that the checks
    // on single joints would miss.
    bool PoseFinite() const {
        for (int b = 0; b < kHumanBoneCount; ++b)
            if (!IsFinite(rig.bone(static_cast<HumanBone>(b))->transform().position()))
                return false;
        return true;
    }
};

TEST_F(RiderClipsTest, RidingStatesFollowTheRidersParameters) {
    Step(world, 0.5f);
    ASSERT_TRUE(animator.IsInState("Ride"));
    // The seated head position is kept as the reference for the tucked pose further down.
    Vec3 head = Local(HumanBone::kHead);
    Vec3 knee = Local(HumanBone::kLeftLowerLeg);
    EXPECT_GT(knee.z, Local(HumanBone::kLeftUpperLeg).z + 0.3f) << "seated: thighs forward";

    // The parameter is signed: 1 leans right, -1 leans left and 0 sits upright.
    animator.SetFloat("right", 1);
    Step(world, 0.1f);
    EXPECT_GT(Local(HumanBone::kHips).x, 0.05f) << "leaning right shifts the hips right";
    animator.SetFloat("right", -1);
    Step(world, 0.1f);
    EXPECT_LT(Local(HumanBone::kHips).x, -0.05f);
    animator.SetFloat("right", 0);

    animator.SetBool("speedup", true);
    Step(world, 0.5f);
    EXPECT_TRUE(animator.IsInState("LeanForward"));
    EXPECT_GT(Local(HumanBone::kHead).z, head.z + 0.05f) << "tucked over the tank";
    EXPECT_LT(Local(HumanBone::kHead).y, head.y);

    // The trigger is set while the rider is still in LeanForward, and a single frame must be
    // enough to reach Brake from there.
    animator.SetTrigger("Brake");
    animator.SetBool("speedup", false);
    world.Frame(kDt);
    EXPECT_TRUE(animator.IsInState("Brake"));
    Step(world, 0.3f);
    EXPECT_LT(Local(HumanBone::kHips).z, -0.04f) << "braced backwards";
    // About 0.9 s after the trigger the state must have returned to Ride by itself, as no
    // parameter has changed since.
    Step(world, 0.6f);
    EXPECT_TRUE(animator.IsInState("Ride")) << "the brake lean is a one-shot";

    animator.SetBool("wheelie", true);
    Step(world, 0.5f);
    EXPECT_TRUE(animator.IsInState("Wheelie"));
    animator.SetBool("wheelie", false);
    animator.SetTrigger("Level_start");
    Step(world, 0.1f);
    EXPECT_TRUE(animator.IsInState("LevelStart"));
    Step(world, 1.5f);
    EXPECT_TRUE(animator.IsInState("Ride"));
    EXPECT_TRUE(PoseFinite());
}

/// The countdown panel's text effect: counts 3, 2, 1, GO! on the beats, as the HUD's does.
struct CountdownText : Cloneable<CountdownText> {
    // Starts one above the first number because IncreaseText subtracts before it writes: the first
    // call shows 3, and the fourth reaches 0 and shows GO!.
    int cd = 4;
    std::vector<std::pair<std::string, float>> shown;  // text, time
    bool hidden = true;
    // Showing the panel again enables this component again, which is what restarts the count in
    // the second round.
    void OnEnable() override {
        cd = 4;
        hidden = true;
    }
    // The return value tells the caller whether this component knows the operation; other names
    // change nothing.
    bool CallOperation(std::string_view name) override {
        float now = static_cast<float>(world().time().time());
        if (name == "IncreaseText") {
            hidden = false;
            --cd;
            shown.emplace_back(cd > 0 ? std::to_string(cd) : "GO!", now);
            return true;
        }
        if (name == "HideText") {
            hidden = true;
            return true;
        }
        return false;
    }
};

TEST(CountdownClipTest, BeatsCountDownAndStartAgainEachTimeThePanelShows) {
    World world;
    GameObject& hud = world.CreateObject("HUD");
    GameObject& panel = world.CreateObject("countDownScreen", &hud);
    GameObject& label = world.CreateObject("CountDownTxt", &panel);
    // The panel is hidden before its components are added, so the count starts when a round shows
    // it and not during setup.
    panel.SetActive(false);
    auto& text = panel.AddComponent<CountdownText>();
    panel.AddComponent<Animator>(clips::CountdownController("CountDownTxt"));

    for (int round = 0; round < 2; ++round) {
        text.shown.clear();
        float shown_at = static_cast<float>(world.time().time());
        panel.SetActive(true);
        Step(world, 1.0f);
        EXPECT_GT(label.transform().local_scale().x, 1.0f) << "the label punches on a beat";
        Step(world, 1.8f);
        // An assert, because the lines below index into the list and must not run on a shorter
        // one.
        ASSERT_EQ(text.shown.size(), 4u) << "round " << round;
        EXPECT_EQ(text.shown[0].first, "3");
        EXPECT_EQ(text.shown[2].first, "1");
        EXPECT_EQ(text.shown[3].first, "GO!");
        // The tolerance allows for a beat landing on the next 0.02 s frame.
        EXPECT_NEAR(text.shown[3].second - shown_at, clips::kCountdownBeats[3], 0.03f);
        EXPECT_TRUE(text.hidden) << "HideText came at the end";
        EXPECT_FLOAT_EQ(label.transform().local_scale().x, 1.0f);
        panel.SetActive(false);
        Step(world, 0.2f);
    }
}

TEST(PanelClipTest, EntrySlidesAndFadesInExitFadesOutWithinHalfASecond) {
    World world;
    GameObject& panel = world.CreateObject("bikeUpgradeScreen");
    auto& tint = panel.AddComponent<TintProbe>();
    clips::PanelMotion motion{.rest = {0, 120, 0}};
    auto& animator = panel.AddComponent<Animator>(clips::PanelController(motion));
    animator.Play("Entry");
    // No frame has run since Play, so the panel must already be transparent and 60 units below its
    // rest height; otherwise it would flash up in place first.
    EXPECT_NEAR(tint.color.a, 0, 1e-5f);
    EXPECT_NEAR(panel.transform().local_position().y, 60, 1e-3f);
    Step(world, 0.2f);
    EXPECT_GT(tint.color.a, 0.5f);
    EXPECT_GT(panel.transform().local_position().y, 90);
    Step(world, 0.3f);
    EXPECT_FLOAT_EQ(tint.color.a, 1);
    EXPECT_NEAR(panel.transform().local_position().y, 120, 1e-3f);
    animator.Play("Exit");
    Step(world, 0.5f);
    EXPECT_NEAR(tint.color.a, 0, 1e-5f);
}

TEST(PromptClipTest, PopInOvershootsAndSettlesPopOutShrinksAway) {
    World world;
    GameObject& prompt = world.CreateObject("speedTrapCompletePrompt");
    auto& tint = prompt.AddComponent<TintProbe>();
    auto& animator = prompt.AddComponent<Animator>(
        clips::PromptController({"SpeedTrapCompleted", "SpeedTrapFailed"}, {"SpeedTrapExit"}));
    animator.Play("SpeedTrapCompleted");
    float peak = 0;
    // The scale is sampled on every frame of the half second, since the overshoot is brief and
    // gone by the end.
    for (int i = 0; i < 25; ++i) {
        world.Frame(kDt);
        peak = std::max(peak, prompt.transform().local_scale().x);
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_FLOAT_EQ(prompt.transform().local_scale().x, 1);
    EXPECT_FLOAT_EQ(tint.color.a, 1);
    animator.Play("SpeedTrapExit");
    Step(world, 0.2f);
    EXPECT_NEAR(prompt.transform().local_scale().x, 0, 1e-4f)
        << "gone before the prompt is hidden 0.2 s later";
}

TEST(StarClipTest, StarsPopInTurn) {
    World world;
    GameObject& stars = world.CreateObject("Stars");
    GameObject* star[3];
    for (int i = 0; i < 3; ++i)
        star[i] = &world.CreateObject("Star" + std::to_string(i + 1), &stars);
    stars.AddComponent<Animator>(clips::StarsController(0.25f));
    Step(world, 0.3f);
    // At 0.3 s the first star is nearly full size while the third must still be held near zero,
    // which shows the stagger.
    EXPECT_GT(star[0]->transform().local_scale().x, 0.9f);
    EXPECT_LT(star[2]->transform().local_scale().x, 0.01f);
    Step(world, 0.8f);
    for (auto* s : star) EXPECT_NEAR(s->transform().local_scale().x, 1, 1e-4f);
}

TEST(CameraClipTest, ShakeStaysSmallAndNoShakeRestoresTheRestPose) {
    World world;
    GameObject& camera = world.CreateObject("Camera");
    GameObject& shaker = world.CreateObject("Shaker", &camera);
    // The rest lies 0.1 from the origin, farther than the 0.06 limit below, so a shake centred on
    // the origin instead of the rest would fail.
    Vec3 rest{0, 0.1f, 0};
    shaker.transform().SetLocalPosition(rest);
    auto& animator =
        camera.AddComponent<Animator>(clips::CameraShakeController("Shaker", rest, 0.04f));
    animator.Play("Camera Shake");
    float furthest = 0;
    for (int i = 0; i < 30; ++i) {
        world.Frame(kDt);
        furthest = std::max(furthest, Distance(shaker.transform().local_position(), rest));
    }
    EXPECT_GT(furthest, 0.01f);
    EXPECT_LT(furthest, 0.06f);
    animator.Play("No Shake");
    // Read without a frame in between: No Shake has to put the camera back at once, not ease it
    // there.
    EXPECT_LT(Distance(shaker.transform().local_position(), rest), 1e-6f);
    EXPECT_LT(Angle(shaker.transform().local_rotation(), Quat::Identity()), 0.01f);
}

TEST(GarageFlareClipTest, FlashesAndGoesDarkAgain) {
    World world;
    GameObject& flare = world.CreateObject("Flare");
    auto& tint = flare.AddComponent<TintProbe>();
    auto& animator = flare.AddComponent<Animator>(clips::GarageFlareController());
    // One frame in the default state, without any Play, must leave the flare dark.
    world.Frame(kDt);
    EXPECT_EQ(tint.color.a, 0);
    animator.Play("Garage_Flare_Engine_Start");
    Step(world, 0.14f);
    EXPECT_GT(tint.color.a, 0.8f);
    EXPECT_GT(flare.transform().local_scale().x, 1.0f);
    // Nothing asks for Idle here; the flash has to return to it when it ends.
    Step(world, 1.0f);
    EXPECT_TRUE(animator.IsInState("Idle"));
    EXPECT_EQ(tint.color.a, 0);
}

}  // namespace
