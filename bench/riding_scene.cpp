// The riding scene, headless: one 0.02 s step of everything (every component's per-frame and
// per-step work, the riders, the physics) against the bare physics step of the same world.
// Target: at most 2x. Also reports simulated seconds per wall second of a headless ride.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "content/scenes.h"
#include "engine/audio_device.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/headless_renderer.h"
#include "engine/headless/silent_audio.h"
#include "engine/input.h"
#include "engine/physics_world.h"
#include "engine/renderer.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "races/inter_level_info.h"

namespace {

constexpr float kStep = 0.02f;

struct RidingWorld {
    engine::World world;
    engine::PhysicsWorld* physics = nullptr;
    RidingWorld() {
        world.time().fixed_delta = kStep;
        world.Provide(engine::ui::UiSystem::Create(world)).build_draw_lists = false;  // as headless runs do
        physics = &world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
        world.Provide(engine::CreateSilentAudio(world));
        world.Provide(engine::CreateHeadlessRenderer(world));
        content::RegisterScenes(world);
        world.LoadScene(content::kRidingScene);
        // Ride: throttle held so the bike, its wheels and its rider all work.
        world.input().SetControl("throttle", true);
        for (int i = 0; i < 100; ++i) world.Frame(kStep);
    }
};

void BM_BarePhysicsStep(benchmark::State& state) {
    RidingWorld w;
    for (auto _ : state) w.physics->PhysicsStep(kStep);
}
BENCHMARK(BM_BarePhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_RidingSceneStep(benchmark::State& state) {
    RidingWorld w;
    for (auto _ : state) w.world.Frame(kStep);
    // Simulated seconds per wall second: one step of game time per iteration.
    state.counters["sim_s_per_s"] = benchmark::Counter(state.iterations() * kStep, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RidingSceneStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
