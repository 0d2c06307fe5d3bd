// Rewards and interface: bell-like chimes, the coin, the click.
#include <algorithm>
#include <initializer_list>

#include "content/sounds/recipes.h"
#include "engine/audio/synth.h"

namespace content::recipes {

namespace {

using namespace engine::synth;

/// A struck bell: a few inharmonic partials, the higher ones dying sooner.
Buffer Bell(float hz, float length, float tau) {
    struct Partial {
        float ratio, gain, decay;
    };
    // Each decay is a share of the bell's tau: at tau 0.35 s the 5.4 partial fades with 0.07 s.
    // The gains add up to 1.87, so a bell can pass 1 before its caller scales the mix.
    static constexpr Partial kPartials[] = {
        {1.0f, 1.0f, 1.0f}, {2.0f, 0.45f, 0.6f}, {2.76f, 0.3f, 0.4f}, {5.4f, 0.12f, 0.2f}};
    Buffer x(Samples(length), 0.0f);
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float v = 0;
        for (const Partial& p : kPartials)
            v += p.gain * std::sin(kTwoPi * hz * p.ratio * t) * Decay(t, tau * p.decay);
        x[i] = v * std::min(1.0f, t / 0.002f);
    }
    return x;
}

/// Square-ish tone with a quick decay (the coin).
Buffer Blip(float hz, float length, float tau) {
    Buffer x(Samples(length));
    // Cycles per sample, so phase counts cycles, not radians, and the wrap below keeps it from 0
    // up to 1.
    const float dt = hz / kRate;
    float phase = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        x[i] = Pulse(phase, dt, 0.5f) * Decay(t, tau) * std::min(1.0f, t / 0.002f);
        phase += dt;
        phase -= std::floor(phase);
    }
    return x;
}

}  // namespace

Clip CheckpointChime() {
    Buffer out(Samples(1.0), 0.0f);
    MixInto(out, Bell(NoteHz(84), 1.0f, 0.35f), 0, 0.6f);             // C6
    // Starts at 0.09 s and lasts 0.9 s, so it ends at 0.99 s, just inside the buffer.
    MixInto(out, Bell(NoteHz(91), 0.9f, 0.4f), Samples(0.09), 0.7f);  // G6
    Fade(out, 0.0f, 0.15f);
    Normalize(out, 0.8f);
    return ToClip("checkpoint", out);
}

Clip StarChime() {
    Buffer out(Samples(1.3), 0.0f);
    int k = 0;
    for (float note : {84.0f, 88.0f, 91.0f, 96.0f}) {  // C6 E6 G6 C7
        // Notes enter 70 ms apart, and tau grows from 0.3 s on the first to 0.6 s on the last, so
        // the top note rings longest.
        MixInto(out, Bell(NoteHz(note), 1.1f, 0.3f + 0.1f * static_cast<float>(k)),
                Samples(0.07 * k), 0.5f);
        ++k;
    }
    // A little shimmer on top: high partials twinkling.
    Rng rng(31);
    for (int i = 0; i < 10; ++i)
        MixInto(out, Bell(NoteHz(103.0f + static_cast<float>(rng.Below(6))), 0.25f, 0.05f),
                Samples(0.2 + 0.06 * i), 0.08f);
    Fade(out, 0.0f, 0.2f);
    Normalize(out, 0.8f);
    return ToClip("star", out);
}

Clip CoinReward() {
    Buffer out(Samples(0.45), 0.0f);
    MixInto(out, Blip(NoteHz(83), 0.08f, 0.2f), 0, 0.5f);                // B5
    // The first note is cut at 80 ms, well before it has died away; this one enters at 75 ms, so
    // no gap opens between them.
    MixInto(out, Blip(NoteHz(88), 0.37f, 0.12f), Samples(0.075), 0.5f);  // E6
    FilterOnce(out, Biquad::LowPass(7000.0f));
    Fade(out, 0.0f, 0.05f);
    // Comes after the filter and the fade, since both change the level it sets.
    Normalize(out, 0.7f);
    return ToClip("coin", out);
}

Clip UiClick() {
    Rng rng(32);
    Buffer out(Samples(0.03), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The noise dies five times sooner than the 1.9 kHz tone, so it only sharpens the onset.
        out[i] = 0.6f * std::sin(kTwoPi * 1900.0f * t) * Decay(t, 0.004f) +
                 0.4f * rng.Signed() * Decay(t, 0.0008f);
    }
    Fade(out, 0.0f, 0.01f);
    Normalize(out, 0.6f);
    return ToClip("ui_click", out);
}

}  // namespace content::recipes
