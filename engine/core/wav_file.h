#pragma once
// WAV files: RIFF/WAVE with 16-bit PCM, mono or stereo (plain PCM or WAVE_FORMAT_EXTENSIBLE).
// Every size in the header is checked against the bytes really there: a truncated or lying file
// is an error, never an overread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

/// Result of a load: the clip, or null and a one-line reason.
struct WavLoad {
    std::shared_ptr<const AudioClip> clip;
    std::string error;
};

/// Parses a whole WAV file image; the clip is called `name`.
WavLoad ParseWav(std::span<const std::uint8_t> bytes, std::string name);
/// Reads and parses a file; the clip is named after the file's stem.
WavLoad LoadWav(const std::string& path);
/// Loads `relative` (such as "sounds/horn.wav") below `data_folder`. Absolute paths, "..", and
/// names not ending in ".wav" are refused, so outside input cannot reach other files.
WavLoad LoadWavFromDataFolder(const std::string& data_folder, const std::string& relative);

/// The clip as a canonical 44-byte-header PCM WAV file image.
std::vector<std::uint8_t> EncodeWav(const AudioClip& clip);
/// Writes EncodeWav(clip) to `path`; false when the file cannot be written.
bool SaveWav(const std::string& path, const AudioClip& clip);

}  // namespace engine
