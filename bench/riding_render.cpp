// The riding scene's frame at 1280 × 720 (hidden window, software GL under Xvfb), HUD included,
// against a clear-only frame in the same run; reports frames per second and draw calls.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "content/scenes.h"
#include "engine/audio_device.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/camera.h"
#include "engine/gles/gles_renderer.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics_world.h"
#include "engine/renderer.h"
#include "engine/sdl/sdl_window.h"
#include "engine/texture.h"
#include "engine/ui/ui_system.h"
#include "engine/window.h"
#include "engine/world.h"

namespace {

using namespace engine;

void BM_RidingFrame(benchmark::State& state) {
    const bool clear_only = state.range(0) == 0;
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs DISPLAY (run under Xvfb)");
        return;
    }
    World world;
    WindowSettings ws;
    ws.width = 1280;
    ws.height = 720;
    ws.hidden = true;
    ws.vsync = false;
    ws.high_dpi = false;
    auto window = CreateSdlWindow(world, ws);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    Window& win = world.Provide<Window>(std::move(window));
    auto& ui = world.Provide(ui::UiSystem::Create(world));
    world.Provide<PhysicsWorld>(CreateBulletPhysics(world));
    world.Provide(CreateSilentAudio(world));
    Renderer& renderer = world.Provide<Renderer>(CreateGlesRenderer(world, win));
    if (clear_only) {
        world.CreateObject("camera").AddComponent<Camera>().clear = CameraClear::kSolidColor;
    } else {
        ui.on_frame_built = [&renderer](const ui::UiFrame& f) { renderer.SubmitUi(f.screen); };
        content::RegisterScenes(world);
        world.LoadScene(content::kRidingScene);
        world.input().SetControl("throttle", true);
    }
    for (int i = 0; i < 30; ++i) world.Frame(1.0f / 60);
    auto probe_target = MakeRenderTexture(1, 1, 0);
    Texture probe;
    for (auto _ : state) {
        world.Frame(1.0f / 60);
        // A read-back waits for the software rasteriser to finish the frame.
        renderer.ReadPixels(*probe_target, 0, 0, 1, 1, probe);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = renderer.stats().draw_calls;
}

BENCHMARK(BM_RidingFrame)->ArgName("scene")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
