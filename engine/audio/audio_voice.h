#pragma once
// What an audio backend gives each AudioSource: one voice that plays one clip at a time.
// Game code never touches voices; it uses AudioSource.

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"

namespace engine {

/// Everything a voice needs to sound as its source asks, pushed every frame.
struct VoiceParams {
    /// Linear gain 0 … 1 (the source volume; the master volume is applied by the device).
    float gain = 1;
    /// Playback rate; 2 is an octave up. Clamped by backends to 0.01 … 8.
    float pitch = 1;
    bool loop = false;
    /// Positional (panned and attenuated by distance) when true; else straight to both ears.
    bool spatial = false;
    /// World position of the source (used when spatial).
    Vec3 position;
    /// Distance (metres) up to which the level does not fall, and beyond which it falls no more.
    float min_distance = 1;
    float max_distance = 500;
    /// High-pass filter on the voice and its cut-off in Hz.
    bool high_pass = false;
    float cutoff_hz = 5000;
};

enum class VoiceState { kStopped, kPlaying, kPaused };

class AudioVoice {
public:
    virtual ~AudioVoice() = default;
    /// Starts `clip` from its beginning (never null).
    virtual void Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) = 0;
    virtual void Stop() = 0;
    /// Holds the voice where it is; Resume continues from there.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Apply(const VoiceParams& params) = 0;
    /// Playing counts a voice held only by the global pause flag.
    virtual VoiceState state() const = 0;
    /// Seconds into the clip (at pitch 1), 0 when stopped.
    virtual float time() const = 0;
    virtual void SetTime(float seconds) = 0;
    /// The clip last played, or null.
    virtual const AudioClip* clip() const = 0;
};

}  // namespace engine
