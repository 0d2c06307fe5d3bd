// The riding scene's frame at 1280 × 720 (a shown window, software GL under Xvfb), HUD included,
// at each quality level, against a clear-only frame in the same run; reports frames per second,
// the median and 99th-percentile frame times, draw calls and triangles. The fixed cost of a frame
// is taken apart too: present alone, clear and present, and those with the benchmark's read-back.
// LP_NUM_THREADS sets the software rasteriser's threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_window.h"
#include "content/scenes.h"
#include "engine/audio/audio_device.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "services/game_settings.h"

namespace {

using namespace engine;

// Shown, as the game's window is.
constexpr bench::Shown kShown = bench::Shown::kYes;

/// Times each iteration of `frame` and reports fps and the p50 / p99 frame times in ms.
template <class F>
void TimeFrames(benchmark::State& state, F&& frame) {
    std::vector<double> ms;
    ms.reserve(1024);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        frame();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))];
    };
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
}

void BM_RidingFrame(benchmark::State& state) {
    const bool clear_only = state.range(0) == 0;
    const int quality = static_cast<int>(state.range(1));
    World world;
    Window* win = bench::ProvideBenchWindow(world, state, kShown);
    if (!win)
        return;
    auto& ui = world.Provide(ui::UiSystem::Create(world));
    world.Provide<PhysicsWorld>(CreateBulletPhysics(world));
    world.Provide(CreateSilentAudio(world));
    Renderer* r = bench::ProvideBenchRenderer(world, state, *win);
    if (!r)
        return;
    Renderer& renderer = *r;
    renderer.SetQualityLevel(quality);
    if (clear_only) {
        world.CreateObject("camera").AddComponent<Camera>().clear = CameraClear::kSolidColor;
    } else {
        ui.on_frame_built = [&renderer](const ui::UiFrame& f) { renderer.SubmitUi(f.screen); };
        content::RegisterScenes(world);
        world.LoadScene(content::kRidingScene);
        world.input().SetControl("throttle", true);
    }
    for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60);
    // As the settings screen would: the level and the far clip that goes with it.
    if (auto* settings = world.FindFirst<services::Game_Settings>())
        settings->ApplyGraphicsSettings(quality);
    auto probe_target = MakeRenderTexture(1, 1, 0);
    Texture probe;
    TimeFrames(state, [&] {
        world.Frame(1.0f / 60);
        // A read-back waits for the software rasteriser to finish the frame.
        renderer.ReadPixels(*probe_target, 0, 0, 1, 1, probe);
    });
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["triangles"] = renderer.stats().triangles;
}

enum class Part { kPresent, kClearPresent, kClearPresentReadBack };

// The fixed cost under every frame, without the engine's frame loop around it.
void BM_FixedCost(benchmark::State& state) {
    const Part part = static_cast<Part>(state.range(0));
    World world;
    Window* w = bench::ProvideBenchWindow(world, state, kShown);
    Renderer* r = w ? bench::ProvideBenchRenderer(world, state, *w) : nullptr;
    if (!r)
        return;
    Window& win = *w;
    Renderer& renderer = *r;
    auto probe_target = MakeRenderTexture(1, 1, 0);
    Texture probe;
    TimeFrames(state, [&] {
        // With no camera the renderer clears the window itself; present alone skips that.
        if (part == Part::kPresent)
            win.SwapBuffers();
        else
            renderer.Render();
        if (part == Part::kClearPresentReadBack)
            renderer.ReadPixels(*probe_target, 0, 0, 1, 1, probe);
    });
}

void QualityArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scene", "quality"});
    for (int scene : {0, 1})
        for (int quality : {0, 1, 2}) b->Args({scene, quality});
}

BENCHMARK(BM_RidingFrame)
    ->Apply(QualityArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_FixedCost)
    ->ArgName("part")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("LP_NUM_THREADS", threads ? threads : "(driver default)");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
