// Motorbike engine: a twin with uneven (270°) firing. Each firing is a short pressure pulse that
// rings the exhaust's resonances; the pulse stack is driven into a soft clip (the rasp) and
// through a muffler low-pass. Higher revs pack the pulses closer, so the harmonics spread out and
// the layers sound different when the drive controller pitches them.
#include <algorithm>
#include <functional>

#include "content/sounds/recipes.h"
#include "engine/audio/synth.h"

namespace content::recipes {

namespace {

using namespace engine::synth;

struct EngineVoice {
    float body_hz;  // low thump of the exhaust volume
    float pipe_hz;  // header pipe resonance
    float pipe_q;
    float rasp;          // saturation drive
    float muffler_hz;    // muffler low-pass
    float intake_noise;  // breathy intake noise level
    float jitter;        // pulse-to-pulse variation
    std::uint64_t seed;
};

/// Excitation: one pulse per firing (two per cycle), at `rpm_at(t)` revolutions per minute.
/// With `loop_cycles` > 0 the rpm is constant and the buffer holds exactly that many cycles.
Buffer Excitation(const std::function<float(float)>& rpm_at, size_t n, const EngineVoice& v,
                  Rng& rng, Buffer& envelope) {
    Buffer e(n, 0.0f);
    envelope.assign(n, 0.0f);
    double phase = 0;  // in firing cycles (two revolutions)
    const double second_firing = 270.0 / 720.0;
    float amp_a = 1, amp_b = 1;
    for (size_t i = 0; i < n; ++i) {
        const double before = phase;
        const float rpm = rpm_at(static_cast<float>(i) / kRate);
        phase += rpm / 120.0 / kRate;
        const double frac_before = before - std::floor(before);
        const double frac_after = phase - std::floor(phase);
        const bool new_cycle = std::floor(phase) > std::floor(before);
        if (new_cycle) {
            amp_a = 1.0f + v.jitter * rng.Signed();
            e[i] += amp_a;
        }
        if ((frac_before < second_firing && frac_after >= second_firing) ||
            (new_cycle && frac_after >= second_firing)) {
            amp_b = 0.85f + v.jitter * rng.Signed();
            e[i] += amp_b;
        }
        // Exhaust-valve opening envelope: loud just after each firing.
        const double f = frac_after;
        const double since = f >= second_firing ? f - second_firing : f;
        envelope[i] = static_cast<float>(std::exp(-since * 9.0));
    }
    return e;
}

Buffer RenderEngine(const std::function<float(float)>& rpm_at, size_t n, const EngineVoice& v,
                    bool looped) {
    Rng rng(v.seed);
    Buffer envelope;
    Buffer e = Excitation(rpm_at, n, v, rng, envelope);
    // Each pulse is a little burst of noise too, not a bare click.
    for (size_t i = 0; i < n; ++i) e[i] += 0.05f * envelope[i] * rng.Signed();

    auto run = [&](Buffer& x, auto filter) {
        looped ? FilterLooped(x, filter) : FilterOnce(x, filter);
    };
    Buffer body = e, pipe = e, intake(n);
    run(body, Biquad::BandPass(v.body_hz, 2.5f));
    run(pipe, Biquad::BandPass(v.pipe_hz, v.pipe_q));
    for (size_t i = 0; i < n; ++i) intake[i] = rng.Signed() * (0.3f + 0.7f * envelope[i]);
    run(intake, Biquad::BandPass(1800.0f, 0.8f));

    Buffer out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = 3.0f * body[i] + 1.6f * pipe[i] + v.intake_noise * intake[i];
    Normalize(out, 1.0f);
    Saturate(out, v.rasp);
    run(out, Biquad::LowPass(v.muffler_hz, 0.8f));
    run(out, Biquad::HighPass(30.0f));  // no DC or sub-rumble
    Normalize(out, 0.9f);
    return out;
}

/// A seamless loop of about `seconds` at `rpm`, rounded to whole firing cycles.
Clip EngineLoop(const char* name, float rpm, float seconds, const EngineVoice& v) {
    const double cycle_hz = rpm / 120.0;
    const double cycles = std::max(1.0, std::round(seconds * cycle_hz));
    const size_t n = Samples(cycles / cycle_hz);
    // Exactly `cycles` cycles in n samples.
    const auto exact_rpm = static_cast<float>(cycles * 120.0 * kRate / static_cast<double>(n));
    return ToClip(name, RenderEngine([=](float) { return exact_rpm; }, n, v, true));
}

}  // namespace

Clip EngineIdle() {
    return EngineLoop("engine_idle", 1100, 1.0f, {70, 210, 4, 1.6f, 1100, 0.05f, 0.12f, 11});
}

Clip EngineLow() {
    return EngineLoop("engine_low", 3200, 1.0f, {85, 320, 5, 2.2f, 2200, 0.08f, 0.07f, 12});
}

Clip EngineHigh() {
    return EngineLoop("engine_high", 7000, 1.0f, {110, 520, 6, 3.2f, 4200, 0.12f, 0.04f, 13});
}

Clip EngineStart() {
    const float length = 2.3f;
    const size_t n = Samples(length);
    // rpm over time: starter cranking, the catch, a blip, settling to idle.
    auto rpm_at = [](float t) {
        if (t < 0.45f)
            return 300.0f;
        if (t < 0.6f)
            return 300.0f + (t - 0.45f) / 0.15f * 1500.0f;
        if (t < 0.95f)
            return 1800.0f + (t - 0.6f) / 0.35f * 4700.0f;
        return 1100.0f + 5400.0f * std::exp(-(t - 0.95f) / 0.35f);
    };
    EngineVoice voice{85, 300, 5, 2.4f, 2600, 0.08f, 0.1f, 14};
    Buffer out = RenderEngine(rpm_at, n, voice, false);
    // The cranking stroke is weak until the engine catches.
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        out[i] *= t < 0.45f ? 0.25f : std::min(1.0f, 0.25f + (t - 0.45f) / 0.15f * 0.75f);
    }
    // Starter motor whine under the cranking.
    Rng rng(15);
    double phase = 0;
    for (size_t i = 0; i < Samples(0.5); ++i) {
        const float t = static_cast<float>(i) / kRate;
        phase += (520.0 + 160.0 * t) / kRate;
        const float gate = std::min(1.0f, t / 0.03f) * std::min(1.0f, (0.5f - t) / 0.08f);
        out[i] +=
            0.18f * gate * (std::sin(kTwoPi * static_cast<float>(phase)) + 0.3f * rng.Signed());
    }
    Fade(out, 0.005f, 0.3f);
    Normalize(out, 0.9f);
    return ToClip("engine_start", out);
}

}  // namespace content::recipes
