#pragma once
// Test helpers: route OpenAL Soft to its wave-file writer and read back what it mixed.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace wheelie_test {

/// Points OpenAL Soft at its wave-file writer (16-bit stereo, 44.1 kHz) in a private temp folder
/// and returns the file it will write. Must run before the process's first OpenAL call, since
/// the library reads its configuration and driver list only once.
const std::string& PrepareWaveDriver();

/// What the device wrote, as floats in -1 … 1.
struct Capture {
    std::vector<float> left, right;
    int rate = 0;
};
/// Reads the wave writer's file after the device was closed; empty on failure.
Capture ReadCapture(const std::string& path);

/// A mono sine clip at 44.1 kHz, `amplitude` of full scale.
std::shared_ptr<const engine::AudioClip> Tone(float hz, float seconds, float amplitude = 0.8f);

float Rms(const std::vector<float>& x, size_t begin, size_t end);
/// Strongest frequency between lo and hi Hz (1 Hz steps) over x[begin, end).
float DominantHz(const std::vector<float>& x, size_t begin, size_t end, int rate, float lo,
                 float hi);
/// Level of the component at `hz` over x[begin, end) (amplitude of a sine).
float ToneAmplitude(const std::vector<float>& x, size_t begin, size_t end, int rate, float hz);
/// First and one-past-last sample whose magnitude exceeds `threshold`; {0, 0} when none.
std::pair<size_t, size_t> SoundingSpan(const std::vector<float>& x, float threshold = 1e-3f);
float Db(float ratio);

}  // namespace wheelie_test
