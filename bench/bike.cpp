// One bike's physics step: the drive pass and its two wheel colliders, against the same world
// (body, wheels, road, sound sources) stepped with the controller switched off, the roll held by
// the body's constraint and the back wheel driven by a fixed torque. Each iteration is a fresh
// five-second ride from a standstill (built outside the timing); us_per_step is the figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "tests/vehicle/bike_fixture.h"

namespace {

using bike_test::BikeRig;

constexpr int kSteps = 250;

void Ride(benchmark::State& state, bool controller) {
    float speed = 0;
    double stepping_us = 0;  // timed here: the rig's setup is excluded from the figure
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<BikeRig>();
        rig->Run(0.2f);
        if (controller) {
            rig->Release();
            rig->bike->accelFwd = 1;
            rig->bike->steerAmount = 0.1f;
        } else {
            rig->bike->SetEnabled(false);
            rig->body->constraints = engine::kFreezeRotationZ;
            rig->back().motor_torque = 300;
            rig->back().brake_torque = 0;
            rig->front().brake_torque = 0;
        }
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) rig->Step();
        stepping_us +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
        state.PauseTiming();
        speed = rig->body->velocity().Length() * 3.2f;
        rig.reset();
        state.ResumeTiming();
    }
    // A plain number: a rate counter would print seconds whatever it was scaled to.
    state.counters["us_per_step"] =
        stepping_us / (static_cast<double>(state.iterations()) * kSteps);
    state.counters["end_speed"] = speed;
}

void BM_WorldWithoutController(benchmark::State& state) {
    Ride(state, false);
}
void BM_WorldWithBikeControl(benchmark::State& state) {
    Ride(state, true);
}

BENCHMARK(BM_WorldWithoutController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldWithBikeControl)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
