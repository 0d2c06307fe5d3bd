#pragma once
// A sound player on a scene object. Set the plain fields at any time; they reach the device after
// every LateUpdate. A source on a hidden object (or a disabled source) stops; when shown again it
// starts over if play_on_awake is set. The object's scale plays no part. A clip that is still
// being made (not ready) starts once it is ready, unless the source was stopped, hidden or given
// another clip first.

#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_voice.h"
#include "engine/scene/component.h"

namespace engine {

class AudioDevice;

/// High-pass filter on a source; used to dull the music.
struct HighPassFilter {
    bool enabled = false;
    /// Cut-off frequency in Hz; below it the sound falls away at 12 dB per octave.
    float cutoff_hz = 5000;
};

class AudioSource : public Cloneable<AudioSource> {
public:
    /// The clip to play; may be empty (Play does nothing). Changing it stops the old clip.
    std::shared_ptr<const AudioClip> clip;
    /// Linear gain 0 … 1.
    float volume = 1;
    /// Playback rate: 2 plays an octave higher and twice as fast.
    float pitch = 1;
    bool loop = false;
    /// Play whenever the source becomes active (its object shown, or the source enabled).
    bool play_on_awake = true;
    /// Positional sound from this object's position; otherwise 2D, the same in both ears.
    bool spatial = false;
    /// Metres: full level up to min_distance, falling as min/distance beyond, no further past max.
    float min_distance = 1;
    float max_distance = 500;
    HighPassFilter high_pass;

    /// Starts the clip from its beginning; nothing while inactive or without a clip or device.
    /// A clip not ready yet starts in the first frame after it is.
    void Play();
    void Stop();
    /// Holds the clip where it is; UnPause continues from there.
    void Pause();
    void UnPause();
    /// Playing the current clip (also while the global pause flag holds it); false while it waits
    /// for its clip.
    bool is_playing() const;
    bool is_paused() const;
    /// Seconds into the clip at pitch 1; 0 when stopped.
    float time() const;
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    std::string_view type_name() const override { return "AudioSource"; }

    /// Pushes the fields to the voice; the device calls it once a frame.
    void SyncVoice();

private:
    // Copies of a source get their own voice; the link is never copied.
    struct Link {
        AudioDevice* device = nullptr;
        std::unique_ptr<AudioVoice> voice;
        bool attached = false;
        /// Id of the clip Play was asked for before it was ready; 0 when none.
        std::uint64_t waiting_for = 0;
        Link() = default;
        Link(const Link&) {}
        // Copies nothing, so assigning a link to itself is harmless.
        // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
        Link& operator=(const Link&) { return *this; }
    };
    VoiceParams Params() const;
    AudioVoice* EnsureVoice();
    Link link_;
};

}  // namespace engine
