/*
 * Sends mixed audio to a wave file in a temporary folder and offers the measurements that tests
 * make on it. The folder and driver settings are set up once per process, before a device is
 * opened; after the device is closed, the file is read back and split into left and right floats.
 * Tests usually find the sounding span first, then pass its bounds to the level and frequency
 * functions, which work on half-open sample ranges. The tone generator supplies input whose level
 * and pitch are known in advance.
 */
#include "tests/engine/audio/wave_capture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "engine/core/wav_file.h"

namespace wheelie_test {

namespace {
struct WaveDir {
    std::string dir;
    std::string file;
    WaveDir() {
        // mkdtemp writes the chosen name into this array, so it can't be a pointer to a literal.
        char pattern[] = "/tmp/wheelie_wave_XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "/tmp";
        file = dir + "/mixed.wav";
        const std::string conf = dir + "/alsoft.conf";
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before the library is pointed at it.
        std::ofstream(conf) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\n"
                               "frequency=44100\n[wave]\nfile="
                            << file << "\n";
        // The environment beats every config file for the driver list (scripts export null).
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    ~WaveDir() {
        std::error_code ec;
        // When no private folder could be made, dir is the shared /tmp itself, which must not be
        // removed. The error code keeps the destructor from throwing.
        if (dir != "/tmp")
            std::filesystem::remove_all(dir, ec);
    }
};
}  // namespace

const std::string& PrepareWaveDriver() {
    // Created on the first call and removed at process exit. Later calls return the same path, so
    // each capture must be read before another device writes there.
    static WaveDir wave_dir;
    return wave_dir.file;
}

Capture ReadCapture(const std::string& path) {
    Capture c;
    engine::WavLoad load = engine::LoadWav(path);
    // An unreadable or non-stereo file gives empty channels and a rate of 0, so check for samples
    // before dividing by the rate.
    if (!load.clip || load.clip->channels() != 2)
        return c;
    const auto& s = load.clip->samples();
    c.rate = load.clip->sample_rate();
    c.left.reserve(s.size() / 2);
    c.right.reserve(s.size() / 2);
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        c.left.push_back(static_cast<float>(s[i]) / 32768.0f);
        c.right.push_back(static_cast<float>(s[i + 1]) / 32768.0f);
    }
    return c;
}

std::shared_ptr<const engine::AudioClip> Tone(float hz, float seconds, float amplitude) {
    const int rate = 44100;
    std::vector<std::int16_t> pcm(static_cast<size_t>(seconds * rate));
    // An amplitude of 0.8 peaks at 26214. Anything above 1 would not fit in sixteen bits.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(
            std::lround(32767.0 * amplitude *
                        std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
    return engine::AudioClip::Create("tone", 1, rate, std::move(pcm));
}

float Rms(const std::vector<float>& x, size_t begin, size_t end) {
    double sum = 0;
    for (size_t i = begin; i < end; ++i) sum += double{x[i]} * x[i];
    return end > begin ? static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)))
                       : 0.0f;
}

float ToneAmplitude(const std::vector<float>& x, size_t begin, size_t end, int rate, float hz) {
    double re = 0, im = 0;
    // Correlates the samples with a cosine and a sine, so the phase of the tone doesn't matter. A
    // sine of amplitude 0.4 over whole periods sums to 0.2 n, and the factor 2 / n brings back
    // 0.4.
    const double w = 2 * std::numbers::pi * hz / rate;
    for (size_t i = begin; i < end; ++i) {
        re += x[i] * std::cos(w * static_cast<double>(i));
        im += x[i] * std::sin(w * static_cast<double>(i));
    }
    const double n = static_cast<double>(end - begin);
    return n > 0 ? static_cast<float>(2 * std::sqrt(re * re + im * im) / n) : 0.0f;
}

float DominantHz(const std::vector<float>& x, size_t begin, size_t end, int rate, float lo,
                 float hi) {
    // Coarse scan in 10 Hz steps, then 1 Hz around the peak.
    const auto scan = [&](float from, float to, float step) {
        // Starting at -1 lets the first frequency win even on silence, so silence returns the
        // lower bound.
        float best = from, best_level = -1;
        for (float f = from; f <= to; f += step) {
            const float level = ToneAmplitude(x, begin, end, rate, f);
            if (level > best_level) {
                best_level = level;
                best = f;
            }
        }
        return best;
    };
    const float coarse = scan(lo, hi, 10.0f);
    return scan(std::max(lo, coarse - 10.0f), std::min(hi, coarse + 10.0f), 1.0f);
}

std::pair<size_t, size_t> SoundingSpan(const std::vector<float>& x, float threshold) {
    // The size of x serves as "nothing found yet", since no valid index equals it.
    size_t first = x.size(), last = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) <= threshold)
            continue;
        if (first == x.size())
            first = i;
        last = i + 1;
    }
    return first == x.size() ? std::pair<size_t, size_t>{0, 0} : std::pair{first, last};
}

float Db(float ratio) {
    // The floor turns a ratio of zero into -180 dB instead of minus infinity.
    return 20.0f * std::log10(std::max(ratio, 1e-9f));
}

}  // namespace wheelie_test
