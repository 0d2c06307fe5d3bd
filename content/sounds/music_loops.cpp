// Music loops: a chord progression played by a pad, a bass line, a lead melody made from a seeded
// motif, and drums from step patterns. Every note that rings past the end comes round to the
// start, so the loop joins without a seam.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "content/sounds/recipes.h"
#include "engine/audio/synth.h"

namespace content::recipes {

namespace {

using namespace engine::synth;

struct Chord {
    int root;  // semitones above the key
    bool minor;
};

struct Song {
    const char* name;
    int bpm;  // chosen so a beat is a whole number of samples
    int bars;
    int key;                         // MIDI note of the key's root, bass octave
    std::vector<Chord> progression;  // one chord per bar, repeated
    std::uint64_t seed;
    bool driving;       // race: straight eighth bass, four-on-the-floor kick, 16th hats
    int lead_from_bar;  // the lead comes in after an intro
    float pad_cutoff_hz;
};

struct Mix {
    Buffer left, right;
    void Add(const Buffer& x, size_t at, float gain, float pan) {  // pan -1 … 1
        MixInto(left, x, at, gain * std::sqrt(0.5f * (1.0f - pan)), true);
        MixInto(right, x, at, gain * std::sqrt(0.5f * (1.0f + pan)), true);
    }
};

Buffer PadNote(float hz, float length, float detune_cents, float cutoff, float phase0) {
    const float release = 0.4f;
    Buffer x(Samples(length + release));
    const float hz2 = hz * std::exp2(detune_cents / 1200.0f);
    float p1 = phase0, p2 = 0.5f * phase0;
    const float d1 = hz / kRate, d2 = hz2 / kRate;
    OnePole lp(cutoff);
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env =
            std::min(1.0f, t / 0.12f) * (t < length ? 1.0f : Decay(t - length, release / 4));
        x[i] = lp.Process(env * (Saw(p1, d1) + Saw(p2, d2)));
        p1 += d1;
        p1 -= std::floor(p1);
        p2 += d2;
        p2 -= std::floor(p2);
    }
    return x;
}

Buffer BassNote(float hz, float length, bool bright) {
    Buffer x(Samples(length + 0.03));
    const float d = hz / kRate;
    float p = 0;
    OnePole lp(1000);
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        lp.Set(180.0f + (bright ? 1400.0f : 700.0f) * Decay(t, 0.08f));
        const float env =
            std::min(1.0f, t / 0.004f) * (t < length ? 1.0f : Decay(t - length, 0.008f));
        x[i] = env * (0.6f * lp.Process(Saw(p, d)) + 0.5f * std::sin(kTwoPi * p));
        p += d;
        p -= std::floor(p);
    }
    return x;
}

Buffer LeadNote(float hz, float length, bool driving) {
    Buffer x(Samples(length + 0.15));
    const float width = driving ? 0.3f : 0.45f;
    float p = 0, vib = 0;
    OnePole lp(driving ? 3200.0f : 2200.0f);
    for (size_t i = 0; i < x.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Vibrato only on held notes, after a moment.
        const float depth = 0.004f * std::clamp((t - 0.15f) / 0.2f, 0.0f, 1.0f);
        const float d = hz * (1.0f + depth * std::sin(kTwoPi * vib)) / kRate;
        const float env = std::min(1.0f, t / 0.008f) * (0.65f + 0.35f * Decay(t, 0.1f)) *
                          (t < length ? 1.0f : Decay(t - length, 0.04f));
        x[i] = env * lp.Process(0.7f * Pulse(p, d, width) + 0.3f * Triangle(p));
        p += d;
        p -= std::floor(p);
        vib += 5.5f / kRate;
    }
    return x;
}

struct DrumKit {
    Buffer kick, snare, hat, open_hat;
};

DrumKit MakeKit(Rng& rng, bool driving) {
    DrumKit kit;
    kit.kick.resize(Samples(0.4));
    double phase = 0;
    for (size_t i = 0; i < kit.kick.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        phase += (48.0 + 110.0 * Decay(t, 0.03f)) / kRate;
        kit.kick[i] =
            std::sin(kTwoPi * static_cast<float>(phase)) * Decay(t, driving ? 0.12f : 0.16f);
    }
    kit.snare.resize(Samples(0.25));
    Buffer rattle(kit.snare.size());
    for (float& v : rattle) v = rng.Signed();
    FilterOnce(rattle, Biquad::BandPass(driving ? 2200.0f : 1600.0f, 0.8f));
    for (size_t i = 0; i < kit.snare.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        kit.snare[i] = 1.6f * rattle[i] * Decay(t, driving ? 0.06f : 0.05f) +
                       0.5f * std::sin(kTwoPi * 190.0f * t) * Decay(t, 0.03f);
    }
    for (auto* hat : {&kit.hat, &kit.open_hat}) {
        const float tau = hat == &kit.hat ? 0.012f : 0.08f;
        hat->resize(Samples(tau * 6));
        for (size_t i = 0; i < hat->size(); ++i)
            (*hat)[i] = rng.Signed() * Decay(static_cast<float>(i) / kRate, tau);
        FilterOnce(*hat, Biquad::HighPass(7000.0f, 0.7f));
    }
    return kit;
}

/// Notes repeat all through a song: render each distinct one once.
class NoteCache {
public:
    const Buffer& Get(int kind, int midi, int variant, const std::function<Buffer()>& make) {
        auto [it, fresh] = notes_.try_emplace({kind, midi, variant});
        if (fresh)
            it->second = make();
        return it->second;
    }

private:
    std::map<std::tuple<int, int, int>, Buffer> notes_;
};

/// Minor pentatonic above the key: fits every chord of the progressions below.
constexpr std::array<int, 5> kPentatonic = {0, 3, 5, 7, 10};

/// Two bars of melody on an eighth-note grid: {step, scale index, length in steps}.
struct Note {
    int step, degree, length;
};
std::vector<Note> Motif(Rng& rng, float density) {
    std::vector<Note> notes;
    int degree = 5 + rng.Below(3);
    for (int step = 0; step < 16;) {
        if (step > 0 && !rng.Chance(density)) {
            ++step;
            continue;
        }
        int length = 1 + rng.Below(3);
        if (step == 14 || step == 6)
            length = 2;  // phrase ends land on longer notes
        degree = std::clamp(degree + rng.Below(5) - 2, 2, 11);
        notes.push_back({step, degree, std::min(length, 16 - step)});
        step += length;
    }
    return notes;
}

// NOLINTNEXTLINE(readability-function-size): bass, chords, lead, echo and drums in one mix
Clip Render(const Song& song) {
    Rng rng(song.seed);
    const size_t beat = static_cast<size_t>(kRate * 60 / song.bpm);
    const size_t bar = 4 * beat;
    const size_t n = bar * static_cast<size_t>(song.bars);
    const float beat_s = 60.0f / static_cast<float>(song.bpm);
    Mix mix{Buffer(n, 0.0f), Buffer(n, 0.0f)};
    Mix lead{Buffer(n, 0.0f), Buffer(n, 0.0f)};

    NoteCache cache;
    for (int b = 0; b < song.bars; ++b) {
        const Chord& chord = song.progression[static_cast<size_t>(b) % song.progression.size()];
        const int root = song.key + chord.root;
        const size_t at = bar * static_cast<size_t>(b);

        // Pad: root, third and fifth an octave and a half up, detuned pairs spread left/right.
        const int third = chord.minor ? 3 : 4;
        int k = 0;
        for (int interval : {12, 12 + third, 19, 24}) {
            const int midi = root + interval;
            const float pan = (k % 2 ? 0.5f : -0.5f);
            const Buffer& note = cache.Get(0, midi, k, [&] {
                return PadNote(NoteHz(static_cast<float>(midi)), 4 * beat_s, 7.0f,
                               song.pad_cutoff_hz, 0.17f * static_cast<float>(k));
            });
            mix.Add(note, at, 0.06f, pan);
            ++k;
        }

        // Bass on the eighth grid.
        for (int step = 0; step < 8; ++step) {
            const bool play =
                song.driving ? true : (step == 0 || step == 3 || step == 4 || step == 6);
            if (!play)
                continue;
            const int octave = (song.driving && step % 2 == 1) ? 12 : 0;
            const int fifth = (!song.driving && step == 6) ? 7 : 0;
            const float length = beat_s * (song.driving ? 0.42f : (step == 0 ? 1.3f : 0.45f));
            const int midi = root + octave + fifth;
            const Buffer& note = cache.Get(1, midi, step == 0, [&] {
                return BassNote(NoteHz(static_cast<float>(midi)), length, song.driving);
            });
            mix.Add(note, at + static_cast<size_t>(step) * beat / 2, song.driving ? 0.26f : 0.3f,
                    0.0f);
        }
    }

    // Lead: phrases of A A' A B, each two bars, over the bars after the intro.
    const float density = song.driving ? 0.55f : 0.4f;
    const std::vector<Note> a = Motif(rng, density);
    std::vector<Note> a2 = a;
    for (size_t i = a2.size() / 2; i < a2.size(); ++i)
        a2[i].degree = std::clamp(a2[i].degree + rng.Below(3) - 1, 2, 11);
    const std::vector<Note> b_motif = Motif(rng, density);
    for (int b = song.lead_from_bar; b + 1 < song.bars; b += 2) {
        const int phrase = ((b - song.lead_from_bar) / 2) % 4;
        const std::vector<Note>& motif = phrase == 1 ? a2 : (phrase == 3 ? b_motif : a);
        for (const Note& note : motif) {
            const int degree = note.degree;
            const int midi =
                song.key + 12 * (1 + degree / 5) + kPentatonic[static_cast<size_t>(degree % 5)];
            const size_t at =
                bar * static_cast<size_t>(b) + static_cast<size_t>(note.step) * beat / 2;
            const Buffer& sound = cache.Get(2, midi, note.length, [&] {
                return LeadNote(NoteHz(static_cast<float>(midi)),
                                0.5f * beat_s * static_cast<float>(note.length) * 0.9f,
                                song.driving);
            });
            lead.Add(sound, at, 0.11f, 0.15f);
        }
    }
    // A dotted-eighth echo, thrown left, gives the lead some room.
    Buffer lead_mono(n);
    for (size_t i = 0; i < n; ++i) lead_mono[i] = 0.5f * (lead.left[i] + lead.right[i]);
    const Buffer echo = LoopedEcho(lead_mono, 0.75f * beat_s, 0.35f);
    for (size_t i = 0; i < n; ++i) {
        mix.left[i] += lead.left[i] + 0.8f * echo[i];
        mix.right[i] += lead.right[i] + 0.3f * echo[i];
    }

    // Drums on a sixteenth grid.
    const DrumKit kit = MakeKit(rng, song.driving);
    const size_t sixteenth = beat / 4;
    for (int b = 0; b < song.bars; ++b) {
        const bool fill = (b % 8) == 7;
        const bool intro = b < 2;
        for (int s = 0; s < 16; ++s) {
            const size_t at = bar * static_cast<size_t>(b) + static_cast<size_t>(s) * sixteenth;
            const float human = 0.9f + 0.1f * rng.Uniform();
            const bool kick = song.driving ? (s % 4 == 0 || (s == 14 && b % 2 == 1))
                                           : (s == 0 || s == 10 || (s == 7 && b % 4 == 3));
            const bool snare = (s == 4 || s == 12) || (fill && s >= 13);
            const bool hat = song.driving ? true : (s % 2 == 0);
            if (kick && !(intro && !song.driving))
                mix.Add(kit.kick, at, 0.55f * human, 0.0f);
            if (snare && !intro)
                mix.Add(kit.snare, at, (fill && s >= 13 ? 0.18f : 0.26f) * human, 0.05f);
            if (hat) {
                const bool open = (s == 14 && b % 2 == 0);
                const float accent = (s % 4 == 2) ? 1.0f : 0.55f;
                mix.Add(open ? kit.open_hat : kit.hat, at, 0.09f * accent * human, 0.3f);
            }
        }
    }

    Saturate(mix.left, 1.2f);
    Saturate(mix.right, 1.2f);
    NormalizeStereo(mix.left, mix.right, 0.85f);
    return ToClip(song.name, mix.left, mix.right);
}

}  // namespace

Clip MusicGarage() {
    // A minor: Am F C G | Am F C E, a relaxed 98 bpm.
    return Render({"music_garage",
                   98,
                   16,
                   45,
                   {{0, true},
                    {8, false},
                    {3, false},
                    {10, false},
                    {0, true},
                    {8, false},
                    {3, false},
                    {7, false}},
                   41,
                   false,
                   4,
                   1400.0f});
}

Clip MusicRace() {
    // E minor: Em C G D | Em C D Bm, driving 140 bpm.
    return Render({"music_race",
                   140,
                   24,
                   40,
                   {{0, true},
                    {8, false},
                    {3, false},
                    {10, false},
                    {0, true},
                    {8, false},
                    {10, false},
                    {7, true}},
                   42,
                   true,
                   8,
                   2200.0f});
}

}  // namespace content::recipes
