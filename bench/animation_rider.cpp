// Cost of one rider animator evaluation: a 1D blend, the same while cross-fading, and with four
// IK goals and a look-at on top. Compare the figures as ratios to the plain clip apply baseline.

#include <benchmark/benchmark.h>

#include "content/procedural_clips.h"
#include "content/rider_skeleton.h"
#include "engine/animation/animator.h"
#include "engine/log.h"
#include "engine/world.h"

using namespace engine;
using namespace content;

namespace {

// Members are initialised in the order they are declared: the skeleton is built in the world and
// the animator is added to its root. Moving world below the references would use it before it
// exists.
struct Rider {
    World world;
    GameObject& root = BuildRiderSkeleton(world);
    Animator& animator = root.AddComponent<Animator>(clips::RiderController());
    Rider() { animator.SetFloat("right", 0.4f); }
};

void BM_ClipApplyBaseline(benchmark::State& state) {
    Rider r;
    auto clip = clips::RiderIdle();
    float t = 0;
    for (auto _ : state) {
        // The time moves on 16 ms per pass, so the clip is not sampled at the same instant each
        // time.
        clip->Apply(r.root, t += 0.016f);
        // Makes the compiler treat the written pose as used, so it cannot drop the work being
        // timed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClipApplyBaseline);

void BM_RiderBlend(benchmark::State& state) {
    Rider r;
    for (auto _ : state) r.animator.Advance(0.016f);
}
BENCHMARK(BM_RiderBlend);

void BM_RiderCrossFade(benchmark::State& state) {
    Rider r;
    int i = 0;
    for (auto _ : state) {
        // Flips on passes 10, 20 and so on, every 0.16 s of animation time.
        if (++i % 10 == 0)
            r.animator.SetBool("speedup", !r.animator.GetBool("speedup"));
        r.animator.Advance(0.016f);
    }
}
BENCHMARK(BM_RiderCrossFade);

void BM_RiderWithIK(benchmark::State& state) {
    Rider r;
    r.animator.Advance(0.016f);
    // Goals and weights are set before the timed loop, so it measures Advance and not the setters.
    for (int g = 0; g < 4; ++g) {
        auto goal = static_cast<IKGoal>(g);
        r.animator.SetIKPosition(goal, r.root.transform().position() +
                                           Vec3{g < 2 ? 0.1f : 0.25f, g < 2 ? 0.3f : 1.1f, 0.4f});
        r.animator.SetIKPositionWeight(goal, 1);
        r.animator.SetIKRotationWeight(goal, 1);
    }
    r.animator.SetLookAtPosition({0, 1.6f, 5});
    r.animator.SetLookAtWeight(1, 0.3f);
    for (auto _ : state) r.animator.Advance(0.016f);
}
BENCHMARK(BM_RiderWithIK);

}  // namespace

BENCHMARK_MAIN();
