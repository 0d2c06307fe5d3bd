#pragma once
// A sound in memory: 16-bit PCM, mono or stereo, interleaved. Clips are immutable once made and
// shared between sources with std::shared_ptr. A clip can also be made pending, before its samples
// exist (they are being made elsewhere): it is filled once, on the main thread, and only a ready
// clip plays.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    /// A clip of `channels` (1 or 2) interleaved at `sample_rate` Hz; null when the shape is
    /// invalid (channel count, rate outside 8000 … 192000, or a sample count not a multiple of the
    /// channels).
    static std::shared_ptr<const AudioClip> Create(std::string name, int channels, int sample_rate,
                                                   std::vector<std::int16_t> samples);
    /// A clip whose samples come later: not ready and without frames until Fill. Whoever makes
    /// the samples keeps this pointer; everyone else sees the clip as const.
    static std::shared_ptr<AudioClip> CreatePending(std::string name);

    /// Gives a pending clip the shape and samples of `made` (the samples are shared, not copied).
    /// False, and nothing changes, when this clip is ready already or `made` is not.
    bool Fill(const AudioClip& made);
    /// False while pending.
    bool ready() const { return samples_ != nullptr; }

    const std::string& name() const { return name_; }
    /// 1 (mono) or 2 (stereo).
    int channels() const { return channels_; }
    /// Frames per second (Hz).
    int sample_rate() const { return sample_rate_; }
    /// Interleaved samples; frames() × channels() of them (none while pending).
    const std::vector<std::int16_t>& samples() const;
    int frames() const { return static_cast<int>(samples().size()) / channels_; }
    /// Length in seconds at pitch 1.
    float length() const { return static_cast<float>(frames()) / static_cast<float>(sample_rate_); }
    /// Process-unique id; backends key their device buffers by it.
    std::uint64_t id() const { return id_; }

    AudioClip(std::string name, int channels, int sample_rate, std::vector<std::int16_t> samples);

private:
    explicit AudioClip(std::string name);

    std::string name_;
    int channels_;
    int sample_rate_;
    std::shared_ptr<const std::vector<std::int16_t>> samples_;
    std::uint64_t id_;
};

}  // namespace engine
