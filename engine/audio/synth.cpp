/*
 * Computes the filter coefficients, mixes, levels and fades float buffers, and converts the result
 * to 16-bit clips. Buffers are changed in place, except that LoopedEcho returns a new one. Samples
 * may go beyond ±1 along the way, since clipping happens only in ToPcm.
 */
#include "engine/audio/synth.h"

#include <algorithm>

namespace engine::synth {

namespace {
struct Coefficients {
    float w, cosw, alpha;
};
Coefficients Prepare(float hz, float q) {
    // Holds the frequency between 1 Hz and 0.49 of the sample rate (21609 Hz), just below the
    // half-rate limit, where sin(w) reaches zero and the design breaks down.
    const float w = kTwoPi * std::clamp(hz, 1.0f, 0.49f * kRate) / kRate;
    return {w, std::cos(w), std::sin(w) / (2.0f * q)};
}
}  // namespace

Biquad Biquad::LowPass(float hz, float q) {
    const auto c = Prepare(hz, q);
    // Dividing every coefficient by a0 here spares Process a division per sample.
    const float a0 = 1 + c.alpha;
    Biquad f;
    f.b0_ = (1 - c.cosw) / 2 / a0;
    f.b1_ = (1 - c.cosw) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2 * c.cosw / a0;
    f.a2_ = (1 - c.alpha) / a0;
    return f;
}

Biquad Biquad::HighPass(float hz, float q) {
    const auto c = Prepare(hz, q);
    const float a0 = 1 + c.alpha;
    Biquad f;
    f.b0_ = (1 + c.cosw) / 2 / a0;
    f.b1_ = -(1 + c.cosw) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2 * c.cosw / a0;
    f.a2_ = (1 - c.alpha) / a0;
    return f;
}

Biquad Biquad::BandPass(float hz, float q) {
    const auto c = Prepare(hz, q);
    const float a0 = 1 + c.alpha;
    Biquad f;
    f.b0_ = c.alpha / a0;
    f.b1_ = 0;
    f.b2_ = -c.alpha / a0;
    f.a1_ = -2 * c.cosw / a0;
    f.a2_ = (1 - c.alpha) / a0;
    return f;
}

void MixInto(Buffer& x, const Buffer& y, size_t at, float gain, bool wrap) {
    const size_t n = x.size();
    if (n == 0)
        return;
    for (size_t i = 0; i < y.size(); ++i) {
        size_t j = at + i;
        if (j >= n) {
            if (!wrap)
                break;
            // The modulo also copes with a y longer than x: with n 100, at 90 and i 215, j is 305
            // and lands on 5.
            j %= n;
        }
        x[j] += gain * y[i];
    }
}

Buffer LoopedEcho(const Buffer& x, float delay_s, float feedback) {
    const size_t d = std::max<size_t>(1, Samples(delay_s));
    const size_t n = x.size();
    if (n == 0)
        return {};
    // The echo line is itself periodic: iterate it round the loop until the tail has died away.
    Buffer echo(n, 0.0f);
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < n; ++i) {
            // Steps d samples back round the loop; adding n first keeps the unsigned sum from
            // dropping below zero. With n 10, d 3 and i 1, from is 8.
            const size_t from = (i + n - d % n) % n;
            // Reading echo as well as x turns one delay into a chain of gains: feedback, then its
            // square, and so on. The first d samples read values left by the previous pass.
            echo[i] = feedback * (x[from] + echo[from]);
        }
    return echo;
}

void Normalize(Buffer& x, float peak) {
    float m = 0;
    for (float v : x) m = std::max(m, std::fabs(v));
    if (m <= 0)
        return;
    const float g = peak / m;
    for (float& v : x) v *= g;
}

void NormalizeStereo(Buffer& left, Buffer& right, float peak) {
    float m = 0;
    for (float v : left) m = std::max(m, std::fabs(v));
    for (float v : right) m = std::max(m, std::fabs(v));
    if (m <= 0)
        return;
    // One gain for both channels keeps the stereo balance: peaks of 0.5 and 0.25 become 1 and 0.5
    // for a peak of 1.
    const float g = peak / m;
    for (float& v : left) v *= g;
    for (float& v : right) v *= g;
}

void Saturate(Buffer& x, float drive) {
    const float norm = 1.0f / std::tanh(drive);
    for (float& v : x) v = std::tanh(drive * v) * norm;
}

void Fade(Buffer& x, float in_s, float out_s) {
    const size_t in = std::min(x.size(), Samples(in_s));
    const size_t out = std::min(x.size(), Samples(out_s));
    for (size_t i = 0; i < in; ++i) x[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i)
        x[x.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

namespace {
std::int16_t ToPcm(float v) {
    // Scaling by 32767 lets +1 fit in 16 bits; -1 becomes -32767.
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}
}  // namespace

std::shared_ptr<const AudioClip> ToClip(std::string name, const Buffer& mono) {
    std::vector<std::int16_t> pcm(mono.size());
    std::transform(mono.begin(), mono.end(), pcm.begin(), ToPcm);
    return AudioClip::Create(std::move(name), 1, kRate, std::move(pcm));
}

std::shared_ptr<const AudioClip> ToClip(std::string name, const Buffer& left, const Buffer& right) {
    const size_t n = std::min(left.size(), right.size());
    std::vector<std::int16_t> pcm(2 * n);
    for (size_t i = 0; i < n; ++i) {
        pcm[2 * i] = ToPcm(left[i]);
        pcm[2 * i + 1] = ToPcm(right[i]);
    }
    return AudioClip::Create(std::move(name), 2, kRate, std::move(pcm));
}

}  // namespace engine::synth
