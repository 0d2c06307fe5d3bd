/*
 * Holds 16-bit audio samples with their format under an id of their own. A clip is either made
 * complete by Create, which returns null for a format it does not accept, or made pending and
 * given its sound later by Fill.
 */
#include "engine/audio/audio_clip.h"

#include <atomic>

namespace engine {

namespace {
// Atomic, so clips made on different threads get different ids. Counting starts at 1.
std::atomic<std::uint64_t> next_clip_id{1};
}

AudioClip::AudioClip(std::string name, int channels, int sample_rate,
                     std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      channels_(channels),
      sample_rate_(sample_rate),
      samples_(std::make_shared<const std::vector<std::int16_t>>(std::move(samples))),
      id_(next_clip_id++) {}

AudioClip::AudioClip(std::string name)
    : name_(std::move(name)), channels_(1), sample_rate_(44100), id_(next_clip_id++) {}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int channels, int sample_rate,
                                                   std::vector<std::int16_t> samples) {
    if (channels != 1 && channels != 2)
        return nullptr;
    if (sample_rate < 8000 || sample_rate > 192000)
        return nullptr;
    // Stereo needs whole pairs: 5 samples are refused, while an empty list passes.
    if (samples.size() % static_cast<size_t>(channels) != 0)
        return nullptr;
    return std::make_shared<const AudioClip>(std::move(name), channels, sample_rate,
                                             std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::CreatePending(std::string name) {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name)));
}

// Works once per clip. The sample buffer is shared with `made`, and name and id stay as they were.
bool AudioClip::Fill(const AudioClip& made) {
    if (ready() || !made.ready())
        return false;
    channels_ = made.channels_;
    sample_rate_ = made.sample_rate_;
    samples_ = made.samples_;
    return true;
}

const std::vector<std::int16_t>& AudioClip::samples() const {
    static const std::vector<std::int16_t> kNone;
    return samples_ ? *samples_ : kNone;
}

}  // namespace engine
