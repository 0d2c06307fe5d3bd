// Bike effects: nitro, tyres and road, gearbox, crash.
#include <algorithm>

#include "content/sounds/recipes.h"
#include "engine/audio/synth.h"

namespace content::recipes {

namespace {

using namespace engine::synth;

Buffer Noise(size_t n, Rng& rng) {
    Buffer x(n);
    for (float& v : x) v = rng.Signed();
    return x;
}

/// Slow wobble that completes whole cycles over `n` samples, so loops stay seamless.
float LoopLfo(size_t i, size_t n, int cycles, float phase = 0) {
    return std::sin(
        kTwoPi *
        (static_cast<float>(cycles) * static_cast<float>(i) / static_cast<float>(n) + phase));
}

/// A decaying bandpassed noise tick of `length` seconds.
Buffer Tick(Rng& rng, float hz, float q, float tau, float length) {
    Buffer x(Samples(length));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = rng.Signed() * Decay(static_cast<float>(i) / kRate, tau);
    FilterOnce(x, Biquad::BandPass(hz, q));
    return x;
}

}  // namespace

Clip NitroHiss() {
    Rng rng(21);
    const size_t n = Samples(2.0);
    Buffer hiss = Noise(n, rng), roar = Noise(n, rng);
    FilterLooped(hiss, Biquad::HighPass(2500.0f, 0.7f));
    FilterLooped(roar, Biquad::BandPass(450.0f, 0.9f));
    Buffer out(n);
    for (size_t i = 0; i < n; ++i) {
        const float flutter = 1.0f + 0.15f * LoopLfo(i, n, 7) + 0.08f * LoopLfo(i, n, 19, 0.3f);
        out[i] = flutter * (0.8f * hiss[i] + 0.9f * roar[i]);
    }
    FilterLooped(out, Biquad::LowPass(9000.0f));
    Normalize(out, 0.8f);
    return ToClip("nitro", out);
}

Clip TyreSkid() {
    Rng rng(22);
    const size_t n = Samples(1.5);
    // Whole cycles of the squeal's base frequency over the loop keep its phase seamless.
    const float base = std::round(820.0f * 1.5f) / 1.5f;
    Buffer squeal(n), grit = Noise(n, rng);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        // The wobble integrates to zero over its whole cycles, so the phase comes back round.
        const float hz = base * (1.0f + 0.025f * LoopLfo(i, n, 6) + 0.01f * LoopLfo(i, n, 17));
        phase += hz / kRate;
        const float p = static_cast<float>(phase - std::floor(phase));
        const float amp = 0.7f + 0.3f * LoopLfo(i, n, 9, 0.25f);
        squeal[i] = amp * (std::sin(kTwoPi * p) + 0.35f * std::sin(2 * kTwoPi * p) +
                           0.15f * std::sin(3 * kTwoPi * p));
    }
    FilterLooped(grit, Biquad::BandPass(1300.0f, 1.2f));
    Buffer out(n);
    for (size_t i = 0; i < n; ++i) out[i] = squeal[i] + 0.9f * grit[i];
    Normalize(out, 0.75f);
    return ToClip("skid", out);
}

Clip RollTarmac() {
    Rng rng(23);
    const size_t n = Samples(2.0);
    Buffer rumble = Noise(n, rng), hiss = Noise(n, rng);
    FilterLooped(rumble, Biquad::LowPass(220.0f, 0.9f));
    FilterLooped(hiss, Biquad::BandPass(1600.0f, 0.7f));
    Buffer out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = rumble[i] * (1.0f + 0.2f * LoopLfo(i, n, 5)) + 0.12f * hiss[i];
    FilterLooped(out, Biquad::HighPass(40.0f));
    Normalize(out, 0.7f);
    return ToClip("roll_tarmac", out);
}

Clip RollDirt() {
    Rng rng(24);
    const size_t n = Samples(2.0);
    Buffer rumble = Noise(n, rng);
    FilterLooped(rumble, Biquad::LowPass(700.0f, 0.8f));
    Buffer out = rumble;
    // Gravel: many small stones ticking against the tyre and the frame.
    const int stones = 170;
    for (int k = 0; k < stones; ++k) {
        const size_t at = static_cast<size_t>(rng.Below(static_cast<int>(n)));
        const Buffer tick = Tick(rng, 1800.0f + 2600.0f * rng.Uniform(), 3.0f, 0.004f, 0.03f);
        MixInto(out, tick, at, 1.5f + 3.0f * rng.Uniform(), true);
    }
    FilterLooped(out, Biquad::HighPass(50.0f));
    Normalize(out, 0.7f);
    return ToClip("roll_dirt", out);
}

Clip GearChange() {
    Rng rng(25);
    const size_t n = Samples(0.28);
    Buffer out(n, 0.0f);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        phase += (95.0 - 45.0 * std::min(1.0f, t / 0.06f)) / kRate;
        // The dogs engaging: a dull thump with a short metallic ring.
        out[i] = 0.9f * std::sin(kTwoPi * static_cast<float>(phase)) * Decay(t, 0.045f) +
                 0.18f * std::sin(kTwoPi * 1130.0f * t) * Decay(t, 0.05f) +
                 0.1f * std::sin(kTwoPi * 2710.0f * t) * Decay(t, 0.03f);
    }
    MixInto(out, Tick(rng, 3200.0f, 2.0f, 0.006f, 0.04f), 0, 2.5f);
    MixInto(out, Tick(rng, 2400.0f, 2.0f, 0.005f, 0.03f), Samples(0.035), 1.2f);
    Fade(out, 0.001f, 0.05f);
    Normalize(out, 0.85f);
    return ToClip("gear_change", out);
}

Clip CrashImpact() {
    Rng rng(26);
    const size_t n = Samples(1.3);
    Buffer out(n, 0.0f);
    // The hit: a noise burst whose brightness falls fast, over a low body thump.
    OnePole tone(6000);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        tone.Set(300.0f + 6000.0f * Decay(t, 0.08f));
        phase += (70.0 - 30.0 * std::min(1.0f, t / 0.2f)) / kRate;
        out[i] = 1.2f * tone.Process(rng.Signed()) * Decay(t, 0.18f) +
                 0.9f * std::sin(kTwoPi * static_cast<float>(phase)) * Decay(t, 0.12f);
    }
    // Bits of bike scraping and clattering after it.
    for (int k = 0; k < 16; ++k) {
        const float when = 0.05f + 0.8f * rng.Uniform() * rng.Uniform();
        const Buffer tick =
            Tick(rng, 900.0f + 4000.0f * rng.Uniform(), 4.0f, 0.01f + 0.03f * rng.Uniform(), 0.15f);
        MixInto(out, tick, Samples(when), (1.0f - when) * (2.0f + 3.0f * rng.Uniform()));
    }
    Fade(out, 0.001f, 0.3f);
    Normalize(out, 0.95f);
    return ToClip("crash", out);
}

}  // namespace content::recipes
