/*
 * Turns a source's plain fields into calls on a voice, which is created at the first Play of a
 * ready clip. OnEnable finds the device and attaches, after which Play takes effect. SyncVoice
 * then runs each frame: it starts a clip that has become ready, stops a voice whose clip was
 * swapped, and pushes the fields. OnDisable undoes the attachment but keeps the voice for the next
 * start; OnDestroy releases it.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

VoiceParams AudioSource::Params() const {
    VoiceParams p;
    p.gain = std::clamp(volume, 0.0f, 1.0f);
    p.pitch = pitch;
    p.loop = loop;
    p.spatial = spatial;
    p.position = transform().position();
    p.min_distance = std::max(min_distance, 0.0f);
    // The far limit never falls below the near one: a minimum of 10 with a maximum of 5 gives 10
    // for both.
    p.max_distance = std::max(max_distance, p.min_distance);
    p.high_pass = high_pass.enabled;
    p.cutoff_hz = high_pass.cutoff_hz;
    return p;
}

AudioVoice* AudioSource::EnsureVoice() {
    if (!link_.device)
        return nullptr;
    if (!link_.voice)
        link_.voice = link_.device->CreateVoice();
    return link_.voice.get();
}

void AudioSource::Play() {
    if (!clip || !link_.attached)
        return;
    if (!clip->ready()) {
        // Stop silences the previous clip but also zeroes waiting_for, so the id has to be stored
        // after it.
        Stop();
        link_.waiting_for = clip->id();
        return;
    }
    link_.waiting_for = 0;
    if (AudioVoice* v = EnsureVoice())
        v->Play(clip, Params());
}

void AudioSource::Stop() {
    link_.waiting_for = 0;
    if (link_.voice)
        link_.voice->Stop();
}

void AudioSource::Pause() {
    if (link_.voice && link_.voice->state() == VoiceState::kPlaying)
        link_.voice->Pause();
}

void AudioSource::UnPause() {
    if (link_.voice && link_.voice->state() == VoiceState::kPaused)
        link_.voice->Resume();
}

bool AudioSource::is_playing() const {
    return link_.voice && clip && link_.voice->clip() == clip.get() &&
           link_.voice->state() == VoiceState::kPlaying;
}

bool AudioSource::is_paused() const {
    return link_.voice && link_.voice->state() == VoiceState::kPaused;
}

float AudioSource::time() const {
    return link_.voice ? link_.voice->time() : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (link_.voice)
        link_.voice->SetTime(seconds);
}

void AudioSource::OnEnable() {
    if (!link_.device)
        link_.device = world().Get<AudioDevice>();
    if (!link_.device)
        return;
    link_.device->Attach(*this);
    link_.attached = true;
    if (play_on_awake)
        Play();
}

void AudioSource::OnDisable() {
    if (!link_.attached)
        return;
    Stop();
    link_.device->Detach(*this);
    link_.attached = false;
}

void AudioSource::OnDestroy() {
    OnDisable();
    link_.voice.reset();
}

void AudioSource::SyncVoice() {
    if (link_.waiting_for) {
        if (!clip || link_.waiting_for != clip->id())
            link_.waiting_for = 0;
        else if (clip->ready())
            Play();
    }
    AudioVoice* v = link_.voice.get();
    if (!v)
        return;
    // Assigning clip does not reach the voice by itself, so the swap is caught here; the new clip
    // stays silent until Play.
    if (v->state() != VoiceState::kStopped && v->clip() != clip.get())
        v->Stop();
    v->Apply(Params());
}

}  // namespace engine
