// A city block of 3,000 static boxes in 40 materials seen by one camera at 1280 × 720: batched
// frames against a clear-only frame and against one draw call per box, in the same run.

#include "engine/render/renderer.h"

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_window.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace {

using namespace engine;

enum class Mode { kClearOnly, kBatched, kOnePerBox };

void BM_CityFrame(benchmark::State& state) {
    Mode mode = static_cast<Mode>(state.range(0));
    int quality = static_cast<int>(state.range(1));
    World world;
    Window* win = bench::ProvideBenchWindow(world, state, bench::Shown::kNo);
    Renderer* r = win ? bench::ProvideBenchRenderer(world, state, *win) : nullptr;
    if (!r)
        return;
    Renderer& renderer = *r;
    renderer.batching = mode != Mode::kOnePerBox;
    renderer.SetQualityLevel(quality);

    auto& cam_obj = world.CreateObject("camera");
    cam_obj.transform().SetPosition({0, 40, -90});
    cam_obj.transform().LookAt({0, 0, 20});
    Camera& cam = cam_obj.AddComponent<Camera>();
    cam.far_clip = 600;
    auto& sun = world.CreateObject("sun");
    sun.transform().SetEulerAngles({50, 30, 0});
    sun.AddComponent<Light>();

    if (mode != Mode::kClearOnly) {
        auto mesh = MakeBox();
        std::vector<std::shared_ptr<Material>> materials;
        for (int i = 0; i < 40; ++i)
            materials.push_back(std::make_shared<Material>(ColorFromHSV(i / 40.0f, 0.5f, 0.9f)));
        World::BuildBatch batch(world);
        for (int i = 0; i < 3000; ++i) {
            int gx = i % 60, gz = i / 60;  // 60 × 50 blocks, 3 m apart
            auto& o = world.CreateObject("building");
            // Small blocks: the benchmark weighs draw submission, not the software fill rate.
            float h = 0.5f + static_cast<float>((i * 7919) % 7) * 0.5f;
            o.transform().SetPosition({(gx - 30) * 3.0f, h * 0.5f, gz * 3.0f});
            o.transform().SetLocalScale({1, h, 1});
            auto& mr = o.AddComponent<MeshRenderer>(mesh, materials[static_cast<size_t>(i % 40)]);
            mr.is_static = true;
        }
    }
    world.Frame(1.0f / 60);  // builds the batches
    auto probe_target = MakeRenderTexture(1, 1, 0);
    Texture probe;
    for (auto _ : state) {
        world.Frame(1.0f / 60);
        // A read-back waits for the software rasteriser to finish the frame.
        renderer.ReadPixels(*probe_target, 0, 0, 1, 1, probe);
    }
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["triangles"] = renderer.stats().triangles;
}

BENCHMARK(BM_CityFrame)
    ->ArgNames({"mode", "quality"})
    ->ArgsProduct({{static_cast<int>(Mode::kClearOnly), static_cast<int>(Mode::kBatched),
                    static_cast<int>(Mode::kOnePerBox)},
                   {2, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
