/*
 * Checks a clip's shape and gives each clip its id. Create returns null for a bad shape before
 * anything is built, while the constructor itself checks nothing.
 */
#include "engine/audio_clip.h"

#include <atomic>

namespace engine {

namespace {
// Atomic, so clips made on different threads get distinct ids. Counting from 1 leaves 0 free for
// AudioSource to mean that it waits for no clip.
std::atomic<std::uint64_t> next_clip_id{1};
}

AudioClip::AudioClip(std::string name, int channels, int sample_rate,
                     std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      channels_(channels),
      sample_rate_(sample_rate),
      samples_(std::move(samples)),
      id_(next_clip_id++) {}

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int channels, int sample_rate,
                                                   std::vector<std::int16_t> samples) {
    if (channels != 1 && channels != 2)
        return nullptr;
    if (sample_rate < 8000 || sample_rate > 192000)
        return nullptr;
    if (samples.size() % static_cast<size_t>(channels) != 0)
        return nullptr;
    return std::make_shared<const AudioClip>(std::move(name), channels, sample_rate,
                                             std::move(samples));
}

}  // namespace engine
