/*
 * Plays sounds as passing time only, with no output. Callers own the voices, while the device
 * keeps raw pointers to them and, unless paused, moves each one on by the real time step. A
 * voice's destructor removes it from the device, and the device's destructor detaches the voices
 * still left, so either side may go first.
 */
#include "engine/headless/silent_audio.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine {

namespace {

class SilentVoice;

class SilentAudioDevice final : public AudioDevice {
public:
    explicit SilentAudioDevice(World& world) : AudioDevice(world) {}
    ~SilentAudioDevice() override;
    std::string_view backend() const override { return "silent"; }
    std::string device_name() const override { return {}; }
    std::unique_ptr<AudioVoice> CreateVoice() override;
    void Forget(SilentVoice* v) { voices_.erase(v); }

protected:
    void ApplyPaused(bool) override {}
    void ApplyMasterVolume(float) override {}
    void PlaceListener(Vec3, Quat) override {}
    void Advance(float real_dt) override;

private:
    std::unordered_set<SilentVoice*> voices_;
};

class SilentVoice final : public AudioVoice {
public:
    explicit SilentVoice(SilentAudioDevice* device) : device_(device) {}
    ~SilentVoice() override {
        if (device_)
            device_->Forget(this);
    }
    // Restarts from zero whatever the state was, so a paused voice plays again without Resume.
    void Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override {
        clip_ = std::move(clip);
        params_ = params;
        time_ = 0;
        state_ = VoiceState::kPlaying;
    }
    // The clip is kept, so clip() still returns it after the end.
    void Stop() override {
        state_ = VoiceState::kStopped;
        time_ = 0;
    }
    void Pause() override {
        if (state_ == VoiceState::kPlaying)
            state_ = VoiceState::kPaused;
    }
    void Resume() override {
        if (state_ == VoiceState::kPaused)
            state_ = VoiceState::kPlaying;
    }
    void Apply(const VoiceParams& params) override { params_ = params; }
    VoiceState state() const override { return state_; }
    // SetTime can move time_ on a stopped voice, but the position reads as zero until Play, which
    // resets it anyway.
    float time() const override { return state_ == VoiceState::kStopped ? 0.0f : time_; }
    void SetTime(float seconds) override {
        if (clip_)
            time_ = std::clamp(seconds, 0.0f, clip_->length());
    }
    const AudioClip* clip() const override { return clip_.get(); }

    void Advance(float dt) {
        if (state_ != VoiceState::kPlaying || !clip_)
            return;
        // The lower pitch bound keeps time moving forward, so a one-shot with zero or negative
        // pitch still reaches its end.
        time_ += dt * std::clamp(params_.pitch, 0.01f, 8.0f);
        const float length = clip_->length();
        if (time_ < length)
            return;
        // The overshoot carries into the next round: a 2 second clip at 2.5 goes on from 0.5. A
        // looping clip of zero length stops instead, as fmod by zero gives NaN.
        if (params_.loop && length > 0) {
            time_ = std::fmod(time_, length);
        } else {
            Stop();
        }
    }
    void Orphan() { device_ = nullptr; }

private:
    SilentAudioDevice* device_;
    std::shared_ptr<const AudioClip> clip_;
    VoiceParams params_;
    VoiceState state_ = VoiceState::kStopped;
    float time_ = 0;
};

SilentAudioDevice::~SilentAudioDevice() {
    // Without this, a voice outliving the device would call Forget through a dangling pointer.
    for (SilentVoice* v : voices_) v->Orphan();
}

std::unique_ptr<AudioVoice> SilentAudioDevice::CreateVoice() {
    auto voice = std::make_unique<SilentVoice>(this);
    voices_.insert(voice.get());
    return voice;
}

void SilentAudioDevice::Advance(float real_dt) {
    if (paused())
        return;
    // A voice that ends here only changes its own state and stays in the set, so the iteration
    // remains valid.
    for (SilentVoice* v : voices_) v->Advance(real_dt);
}

}  // namespace

std::unique_ptr<AudioDevice> CreateSilentAudio(World& world) {
    return std::make_unique<SilentAudioDevice>(world);
}

}  // namespace engine
