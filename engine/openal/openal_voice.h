#pragma once
// One OpenAL source playing for one AudioSource. Backend-private.

#include <AL/al.h>

#include <memory>

#include "engine/audio/audio_voice.h"

namespace engine {

class OpenAlAudioDevice;

class OpenAlVoice final : public AudioVoice {
public:
    OpenAlVoice(OpenAlAudioDevice* device, ALuint source);
    ~OpenAlVoice() override;

    void Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void Apply(const VoiceParams& params) override;
    VoiceState state() const override;
    float time() const override;
    void SetTime(float seconds) override;
    const AudioClip* clip() const override { return clip_.get(); }

    /// The global pause flag was set: pause if sounding and remember to continue.
    void Hold();
    /// The flag was cleared: continue what Hold stopped.
    void Release();
    /// The device is going away: give its objects back now.
    void Orphan();

private:
    void ApplySpatial(const VoiceParams& params);
    void ApplyFilter(const VoiceParams& params);

    OpenAlAudioDevice* device_;
    ALuint source_;
    ALuint filter_ = 0;
    std::shared_ptr<const AudioClip> clip_;
    bool spatial_ = false;
    bool held_ = false;  // sounding but for the global pause
    bool filter_on_ = false;
    float filter_gain_lf_ = 1;
};

}  // namespace engine
