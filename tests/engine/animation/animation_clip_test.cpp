/*
 * Checks animation clips by building tracks of keys in code and reading them at chosen times.
 * Sample returns the raw values of one track, while Apply writes all tracks to an object and to
 * the children named by their paths. Events are checked apart from the tracks, by asking which
 * ones fall between two times. No frames are run: each test passes in its own times, so the
 * results do not depend on a clock.
 */
#include "engine/animation/animation_clip.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/scene/world.h"
#include "tests/engine/animation/tint_probe.h"

using namespace engine;
using wheelie_test::TintProbe;

namespace {

// One row of the sampling table, for a clip that moves x from 0 to 2 in one second. `ease` belongs
// to the second key and `what` names the row in a failure.
struct PositionCase {
    const char* what;
    bool loop;
    Ease ease;
    float time;
    float expected_x;
};

TEST(AnimationClipTest, SamplesPositionAtStartMiddleAndEnd) {
    const PositionCase cases[] = {
        {"start", false, Ease::kLinear, 0.0f, 0.0f},
        {"middle", false, Ease::kLinear, 0.5f, 1.0f},
        {"end", false, Ease::kLinear, 1.0f, 2.0f},
        {"after the end a once clip holds", false, Ease::kLinear, 3.7f, 2.0f},
        {"before the start", false, Ease::kLinear, -1.0f, 0.0f},
        {"a looping clip wraps", true, Ease::kLinear, 1.25f, 0.5f},
        {"ease-in is slow at first", false, Ease::kEaseIn, 0.5f, 0.5f},
        {"ease-out is fast at first", false, Ease::kEaseOut, 0.5f, 1.5f},
        {"ease-in-out is symmetric", false, Ease::kEaseInOut, 0.5f, 1.0f},
        {"step holds the earlier key", false, Ease::kStep, 0.99f, 0.0f},
        {"step reaches its key", false, Ease::kStep, 1.0f, 2.0f},
    };
    // The looping row wraps 1.25 to 0.25, a quarter of the way to 2, hence 0.5. At half time
    // ease-in has covered a quarter of the way and ease-out three quarters.
    for (const auto& c : cases) {
        AnimationClip clip("slide", c.loop);
        // An empty path means the object the clip is applied to. The ease on a key shapes the
        // stretch that leads up to it.
        clip.Position("", {{0, {0, 0, 0}}, {1, {2, 4, 0}, c.ease}});
        World w;
        GameObject& o = w.CreateObject("panel");
        clip.Apply(o, c.time);
        EXPECT_NEAR(o.transform().local_position().x, c.expected_x, 1e-4f) << c.what;
        // y runs to 4 while x runs to 2, so a mix-up of the axes would show.
        EXPECT_NEAR(o.transform().local_position().y, 2 * c.expected_x, 1e-4f) << c.what;
    }
}

TEST(AnimationClipTest, OutBackOvershootsThenSettles) {
    AnimationClip clip("pop");
    clip.Scale("", {{0, Vec3::Zero()}, {0.3f, Vec3::One(), Ease::kOutBack}});
    float peak = 0;
    // Samples every 0.01 from 0 to 0.3; the scale must pass its target of 1 by more than 5% on the
    // way and still end on it exactly.
    for (int i = 0; i <= 30; ++i) peak = std::max(peak, clip.Sample(0, 0.01f * i).v[0]);
    EXPECT_GT(peak, 1.05f);
    EXPECT_FLOAT_EQ(clip.Sample(0, 0.3f).v[0], 1.0f);
}

TEST(AnimationClipTest, RotationTakesTheShortArc) {
    AnimationClip clip("turn");
    // From 350 to 10 degrees the short way is 20 degrees through 0, so the middle is no rotation
    // at all. Blending the plain angles would give 180 instead.
    clip.RotationEuler("", {{0, {0, 350, 0}}, {1, {0, 10, 0}}});
    Quat mid{clip.Sample(0, 0.5f).v[0], clip.Sample(0, 0.5f).v[1], clip.Sample(0, 0.5f).v[2],
             clip.Sample(0, 0.5f).v[3]};
    EXPECT_NEAR(Angle(mid, Quat::Identity()), 0.0f, 0.1f);
}

TEST(AnimationClipTest, HeldRotationSamplesLikeTheBlendAndFollowsLaterKeys) {
    const Quat held = Quat::Euler(-55, 3, 12);
    AnimationClip clip("hold");
    clip.Rotation("", {{0, held}, {1, held, Ease::kEaseInOut}, {2, held}});
    // Bit for bit what the blend gives: poses feed the physics, and rides are compared exactly.
    for (float time : {0.001f, 0.25f, 0.5f, 0.999f, 1.3f}) {
        // Works out the blend by hand. Up to time 1 the ease of the second key applies; after that
        // the stretch to the third key is linear, so 1.3 gives 0.3.
        float f = time < 1 ? ApplyEase(Ease::kEaseInOut, time) : time - 1;
        Quat expected = Slerp(held, held, f).Normalized();
        AnimationClip::Value v = clip.Sample(0, time);
        // Comparing bytes allows no tolerance. Blending two equal rotations and normalising can
        // still change the last bits, so a shortcut for held keys has to give the same bits.
        EXPECT_EQ(std::memcmp(v.v, &expected, sizeof expected), 0) << time;
    }
    // A key added between the held ones makes both halves move.
    const Quat turned = Quat::Euler(0, 90, 0);
    // A second call with the same path adds to the existing track, and the key takes its place by
    // time, between those at 1 and 2.
    clip.Rotation("", {{1.5f, turned}});
    auto at = [&](float time) {
        AnimationClip::Value v = clip.Sample(0, time);
        return Quat{v.v[0], v.v[1], v.v[2], v.v[3]};
    };
    EXPECT_NEAR(Angle(at(1.5f), turned), 0.0f, 0.01f);
    // 1.25 is halfway from the key at 1 to the new one at 1.5, so half of the turn is done.
    EXPECT_NEAR(Angle(at(1.25f), held), Angle(held, turned) / 2, 0.5f);
    EXPECT_NEAR(Angle(at(0.5f), held), 0.0f, 0.01f);
}

TEST(AnimationClipTest, DrivesChildrenShownFlagTintAndAlpha) {
    World w;
    GameObject& root = w.CreateObject("prompt");
    GameObject& label = w.CreateObject("Label", &root);
    GameObject& flag = w.CreateObject("Flag", &label);
    auto& tint = label.AddComponent<TintProbe>();
    auto& flag_tint = flag.AddComponent<TintProbe>();
    // Starts out red so that the check below can tell whether the alpha track touches the colour.
    flag_tint.color = {1, 0, 0, 1};

    AnimationClip clip("fade");
    // Paths start from the object given to Apply, so a grandchild is named through its parent.
    clip.Tint("Label", {{0, Color{1, 1, 1, 1}}, {1, Color{0, 0, 0, 1}}})
        .Alpha("Label/Flag", {{0, 1.0f}, {1, 0.0f}})
        .Shown("Label/Flag", {{0, true}, {0.5f, false}});
    clip.Apply(root, 0.25f);
    EXPECT_NEAR(tint.color.r, 0.75f, 1e-5f);
    EXPECT_NEAR(flag_tint.color.a, 0.75f, 1e-5f);
    EXPECT_EQ(flag_tint.color.r, 1.0f) << "an alpha track leaves the colour";
    EXPECT_TRUE(flag.active_self());
    // The shown flag is not blended: it flips exactly at its key, while the alpha carries on to
    // 0.5.
    clip.Apply(root, 0.5f);
    EXPECT_FALSE(flag.active_self());
    EXPECT_NEAR(flag_tint.color.a, 0.5f, 1e-5f) << "hidden objects are still animated";
}

TEST(AnimationClipTest, LengthFollowsKeysAndEventsUnlessFixed) {
    AnimationClip clip("c");
    EXPECT_EQ(clip.length(), 0.0f);
    // The last key is at 0.4 and the event at 0.9, so here the event decides the length.
    clip.Position("", {{0, {}}, {0.4f, {}}}).AddEvent(0.9f, "Done");
    EXPECT_FLOAT_EQ(clip.length(), 0.9f);
    clip.SetLength(2);
    EXPECT_FLOAT_EQ(clip.length(), 2.0f);
}

// A step runs from `from` to `to` in playing time that is not wrapped, so it can span several
// passes. `expected` is how often the event at 0.5 of a one-second clip fires in it.
struct EventCase {
    const char* what;
    bool loop;
    float from, to;
    int expected;
};

TEST(AnimationClipTest, EventsFireOncePerPassAlsoWhenJumpedOver) {
    const EventCase cases[] = {
        {"inside the step", false, 0.4f, 0.6f, 1},
        {"exactly on the end of the step", false, 0.3f, 0.5f, 1},
        {"exactly on the start of the step is the previous step's", false, 0.5f, 0.7f, 0},
        {"a once clip never repeats", false, 0.6f, 5.0f, 0},
        {"a jump over the event", false, 0.1f, 5.0f, 1},
        {"looping: second pass", true, 1.4f, 1.6f, 1},
        {"looping: a jump over two passes fires twice", true, 0.6f, 2.7f, 2},
        {"looping: not yet in this pass", true, 1.6f, 2.4f, 0},
    };
    for (const auto& c : cases) {
        AnimationClip clip("beats", c.loop);
        // The length is fixed because it would otherwise follow the event and make each pass only
        // 0.5 long.
        clip.SetLength(1).AddEvent(0.5f, "Beat");
        int n = 0;
        // The start of a step is left out and its end counts, so steps that follow on from each
        // other never fire an event twice. When looping, the event falls at 0.5, 1.5, 2.5 and so
        // on, so 0.6 to 2.7 holds two of them.
        clip.ForEachEventBetween(c.from, c.to, [&](const AnimationClip::Event&) { ++n; });
        EXPECT_EQ(n, c.expected) << c.what;
    }
}

TEST(AnimationClipTest, EventAtTimeZeroFiresWhenTheClipStarts) {
    AnimationClip clip("beats", true);
    clip.SetLength(1).AddEvent(0, "Beat");
    int n = 0;
    // Since the start of a step does not count, a step beginning at 0 would miss an event at 0.
    // Starting from -1 takes it in.
    clip.ForEachEventBetween(-1, 0, [&](const AnimationClip::Event&) { ++n; });
    EXPECT_EQ(n, 1);
    clip.ForEachEventBetween(0, 0.9f, [&](const AnimationClip::Event&) { ++n; });
    EXPECT_EQ(n, 1);
    // The step passes 1.0, which is time 0 of the second pass, so the event fires again.
    clip.ForEachEventBetween(0.9f, 1.1f, [&](const AnimationClip::Event&) { ++n; });
    EXPECT_EQ(n, 2) << "the next pass starts";
}

}  // namespace
