// Frame dispatch: the world's per-frame cost for 1,000 objects with 3 components each, against a
// plain loop making the same virtual calls. Target: at most 2x.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/scene/world.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kPerObject = 3;
constexpr float kStep = 0.02f;

struct Counter : engine::Cloneable<Counter> {
    int n = 0;
    void Update() override { ++n; }
    void LateUpdate() override { ++n; }
    void FixedUpdate() override { ++n; }
};

// The baseline: the same virtual calls on the same component objects, in a plain loop.
void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<engine::Component>> owned;
    std::vector<engine::Component*> components;
    for (int i = 0; i < kObjects * kPerObject; ++i) {
        owned.push_back(std::make_unique<Counter>());
        components.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (auto* c : components) c->FixedUpdate();
        for (auto* c : components) c->Update();
        for (auto* c : components) c->LateUpdate();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainVirtualLoop);

void BM_WorldFrame(benchmark::State& state) {
    engine::World world;
    world.time().fixed_delta = kStep;
    for (int i = 0; i < kObjects; ++i) {
        auto& o = world.CreateObject("o");
        for (int k = 0; k < kPerObject; ++k) o.AddComponent<Counter>();
    }
    world.Frame(kStep);  // Start everything
    for (auto _ : state) {
        world.Frame(kStep);  // exactly one physics step per frame
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WorldFrame);

}  // namespace

BENCHMARK_MAIN();
