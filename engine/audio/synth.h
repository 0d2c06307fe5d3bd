#pragma once
// Building blocks for making sounds in code: a seeded noise source, band-limited oscillators,
// envelopes and filters on float buffers, and conversion to clips. Everything is deterministic:
// the same calls make the same samples on every run and machine.

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::synth {

/// The rate every generated clip uses (Hz).
inline constexpr int kRate = 44100;
inline constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

using Buffer = std::vector<float>;

/// Samples in `seconds` at kRate.
inline size_t Samples(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kRate));
}
/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline float NoteHz(float midi) {
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}

/// Small, fast, seeded generator (xorshift64*); the same seed gives the same stream everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    /// Uniform in [0, 1).
    float Uniform() { return static_cast<float>(Next() >> 40) / 16777216.0f; }
    /// Uniform in [-1, 1).
    float Signed() { return 2.0f * Uniform() - 1.0f; }
    /// Uniform integer in [0, n).
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    bool Chance(float p) { return Uniform() < p; }

private:
    std::uint64_t state_;
};

/// Band-limited step correction for oscillators (phase and increment in cycles).
inline float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}
/// Sawtooth -1 … 1 at `phase` (cycles, 0 … 1) advancing `dt` cycles per sample.
inline float Saw(float phase, float dt) {
    return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
}
/// Pulse wave with duty `width` (0 … 1).
inline float Pulse(float phase, float dt, float width) {
    float p2 = phase + 1.0f - width;
    p2 -= std::floor(p2);
    return (phase < width ? 1.0f : -1.0f) + PolyBlep(phase, dt) - PolyBlep(p2, dt);
}
inline float Triangle(float phase) {
    return 1.0f - 4.0f * std::fabs(phase - 0.5f);
}

/// Second-order filter (direct form I); coefficients by the usual bilinear designs.
class Biquad {
public:
    static Biquad LowPass(float hz, float q = 0.707f);
    static Biquad HighPass(float hz, float q = 0.707f);
    /// Peak gain 1 at `hz`.
    static Biquad BandPass(float hz, float q);
    float Process(float x) {
        const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

/// One-pole low-pass; `Set` changes the cut-off without clearing the state.
class OnePole {
public:
    explicit OnePole(float hz = 1000) { Set(hz); }
    void Set(float hz) { a_ = 1.0f - std::exp(-kTwoPi * hz / kRate); }
    float Process(float x) { return z_ += a_ * (x - z_); }

private:
    float a_ = 1, z_ = 0;
};

/// Runs `filter` over `x` in place as if `x` repeated for ever: a first pass round the loop
/// settles the filter's state, the second writes. The loop then joins without a click.
template <class Filter>
void FilterLooped(Buffer& x, Filter filter) {
    for (float v : x) filter.Process(v);
    for (float& v : x) v = filter.Process(v);
}
/// Runs `filter` once over `x` in place (one-shot sounds).
template <class Filter>
void FilterOnce(Buffer& x, Filter filter) {
    for (float& v : x) v = filter.Process(v);
}

/// Adds `y` × gain into `x` from sample `at`; with `wrap`, what runs past the end comes round
/// to the start (for loops), otherwise it is cut.
void MixInto(Buffer& x, const Buffer& y, size_t at, float gain = 1.0f, bool wrap = false);
/// The echoes alone of `x` repeating for ever: delays of `delay_s` seconds, each `feedback` times
/// the one before (the first at `feedback`).
Buffer LoopedEcho(const Buffer& x, float delay_s, float feedback);
/// Scales so the largest magnitude is `peak` (nothing when silent).
void Normalize(Buffer& x, float peak);
void NormalizeStereo(Buffer& left, Buffer& right, float peak);
/// Soft clip: tanh(drive·x) / tanh(drive).
void Saturate(Buffer& x, float drive);
/// Linear fade in over the first and fade out over the last seconds.
void Fade(Buffer& x, float in_s, float out_s);
/// Exponential decay envelope value at t seconds with time constant tau.
inline float Decay(float t, float tau) {
    return std::exp(-t / tau);
}

/// 16-bit mono clip at kRate; samples clipped to -1 … 1.
std::shared_ptr<const AudioClip> ToClip(std::string name, const Buffer& mono);
std::shared_ptr<const AudioClip> ToClip(std::string name, const Buffer& left, const Buffer& right);

}  // namespace engine::synth
