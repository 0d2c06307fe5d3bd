/*
 * Plays one clip at a time on one OpenAL source. Play attaches the buffer the device hands out for
 * the wanted layout, then Apply sends gain, pitch, looping, placement and filter. While held_ is
 * set the voice reports playing although its source is silent, because the global pause stopped it
 * or kept it from starting. A null device_ means the source has been given back, and the playback
 * calls then do nothing.
 */
#include "engine/openal/openal_voice.h"

#include <AL/alext.h>

#include <algorithm>

#include "engine/openal/al_convert.h"
#include "engine/openal/openal_audio_device.h"
#include "engine/openal/openal_library.h"

namespace engine {

using al::Al;

OpenAlVoice::OpenAlVoice(OpenAlAudioDevice* device, ALuint source)
    : device_(device), source_(source) {}

OpenAlVoice::~OpenAlVoice() {
    if (!device_)
        return;
    Orphan();
}

// Reached from the voice's destructor or the device's, whichever comes first; the null device_
// makes a second call harmless. Buffer and filter are detached before anything is deleted, since
// OpenAL will not delete a buffer in use.
void OpenAlVoice::Orphan() {
    if (!device_)
        return;
    Al().alSourceStop(source_);
    Al().alSourcei(source_, AL_BUFFER, 0);
    Al().alSourcei(source_, AL_DIRECT_FILTER, AL_FILTER_NULL);
    Al().alDeleteSources(1, &source_);
    if (filter_)
        device_->efx().delete_filters(1, &filter_);
    device_->Forget(this);
    device_ = nullptr;
    clip_.reset();
}

void OpenAlVoice::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
    if (!device_ || !clip)
        return;
    // OpenAL rejects a new buffer on a source that is playing or paused.
    Al().alSourceStop(source_);
    // Set before Apply, so ApplySpatial sees no change of layout and does not swap the buffer
    // again.
    spatial_ = params.spatial;
    Al().alSourcei(source_, AL_BUFFER, static_cast<ALint>(device_->Buffer(clip, spatial_)));
    clip_ = std::move(clip);
    Apply(params);
    // Under the global pause the source is not started; Release does that later.
    held_ = device_->paused();
    if (!held_)
        Al().alSourcePlay(source_);
}

void OpenAlVoice::Stop() {
    if (!device_)
        return;
    // Otherwise Release would start the stopped voice again.
    held_ = false;
    Al().alSourceStop(source_);
}

void OpenAlVoice::Pause() {
    if (!device_)
        return;
    if (held_) {
        // Already silent under the global pause; from now on it is the source's own pause.
        held_ = false;
        ALint s = 0;
        Al().alGetSourcei(source_, AL_SOURCE_STATE, &s);
        if (s == AL_INITIAL)
            Al().alSourcePause(source_);
        return;
    }
    Al().alSourcePause(source_);
}

void OpenAlVoice::Resume() {
    if (!device_ || state() != VoiceState::kPaused)
        return;
    // Resuming during the global pause just marks the voice, and Release starts it when the pause
    // ends.
    if (device_->paused()) {
        held_ = true;
    } else {
        Al().alSourcePlay(source_);
    }
}

void OpenAlVoice::Hold() {
    ALint s = 0;
    Al().alGetSourcei(source_, AL_SOURCE_STATE, &s);
    // Voices that are stopped or paused on their own stay unmarked, so Release leaves them alone.
    if (s != AL_PLAYING)
        return;
    Al().alSourcePause(source_);
    held_ = true;
}

void OpenAlVoice::Release() {
    if (!held_)
        return;
    held_ = false;
    Al().alSourcePlay(source_);
}

VoiceState OpenAlVoice::state() const {
    if (!device_ || !clip_)
        return VoiceState::kStopped;
    // Tested before the source's state, which would not read as playing here.
    if (held_)
        return VoiceState::kPlaying;
    ALint s = 0;
    Al().alGetSourcei(source_, AL_SOURCE_STATE, &s);
    if (s == AL_PLAYING)
        return VoiceState::kPlaying;
    if (s == AL_PAUSED)
        return VoiceState::kPaused;
    return VoiceState::kStopped;
}

float OpenAlVoice::time() const {
    if (state() == VoiceState::kStopped)
        return 0.0f;
    ALfloat t = 0;
    Al().alGetSourcef(source_, AL_SEC_OFFSET, &t);
    return t;
}

void OpenAlVoice::SetTime(float seconds) {
    if (!device_ || !clip_)
        return;
    Al().alSourcef(source_, AL_SEC_OFFSET, std::clamp(seconds, 0.0f, clip_->length()));
}

void OpenAlVoice::Apply(const VoiceParams& p) {
    if (!device_)
        return;
    // Out-of-range values are clamped: a gain of 1.5 is sent as 1, a pitch of 0 as 0.01.
    Al().alSourcef(source_, AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
    Al().alSourcef(source_, AL_PITCH, std::clamp(p.pitch, 0.01f, 8.0f));
    Al().alSourcei(source_, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    ApplySpatial(p);
    ApplyFilter(p);
}

void OpenAlVoice::ApplySpatial(const VoiceParams& p) {
    // A stopped voice needs no swap, as its next Play picks the buffer.
    if (clip_ && p.spatial != spatial_ && state() != VoiceState::kStopped) {
        // The other layout needs the other buffer; swap it in at the same place.
        ALint s = 0;
        Al().alGetSourcei(source_, AL_SOURCE_STATE, &s);
        ALfloat offset = 0;
        // Read before the stop, which loses the position. Seconds fit both layouts because they
        // share one sample rate.
        Al().alGetSourcef(source_, AL_SEC_OFFSET, &offset);
        Al().alSourceStop(source_);
        Al().alSourcei(source_, AL_BUFFER, static_cast<ALint>(device_->Buffer(clip_, p.spatial)));
        Al().alSourcef(source_, AL_SEC_OFFSET, offset);
        if (s == AL_PLAYING)
            Al().alSourcePlay(source_);
        if (s == AL_PAUSED)
            Al().alSourcePause(source_);
    }
    spatial_ = p.spatial;
    if (p.spatial) {
        ALfloat pos[3];
        al::ToAl(p.position, pos);
        Al().alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
        Al().alSourcefv(source_, AL_POSITION, pos);
        // Keeps the reference distance above zero, as the inverse formula scales with it.
        Al().alSourcef(source_, AL_REFERENCE_DISTANCE, std::max(p.min_distance, 0.001f));
        Al().alSourcef(source_, AL_MAX_DISTANCE, p.max_distance);
        Al().alSourcef(source_, AL_ROLLOFF_FACTOR, 1.0f);
        if (device_->direct_channels())
            Al().alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_FALSE);
    } else {
        // Places the source on the listener with no rolloff, so moving about does not change a 2D
        // sound.
        Al().alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        Al().alSource3f(source_, AL_POSITION, 0, 0, 0);
        Al().alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
        if (device_->direct_channels())
            Al().alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
}

void OpenAlVoice::ApplyFilter(const VoiceParams& p) {
    const AlEfx& efx = device_->efx();
    if (!efx.available())
        return;
    // A cut-off of 1000 Hz gives (250 / 1000)² = 0.0625.
    const float gain_lf = p.high_pass ? al::HighPassGainLf(p.cutoff_hz) : 1.0f;
    // The initial fields match a new source, so an unfiltered voice sends nothing.
    if (p.high_pass == filter_on_ && gain_lf == filter_gain_lf_)
        return;
    filter_on_ = p.high_pass;
    filter_gain_lf_ = gain_lf;
    if (!p.high_pass) {
        // The filter object is kept for the next time it is switched on.
        Al().alSourcei(source_, AL_DIRECT_FILTER, AL_FILTER_NULL);
        return;
    }
    if (!filter_) {
        efx.gen_filters(1, &filter_);
        efx.filteri(filter_, AL_FILTER_TYPE, AL_FILTER_HIGHPASS);
    }
    efx.filterf(filter_, AL_HIGHPASS_GAIN, 1.0f);
    efx.filterf(filter_, AL_HIGHPASS_GAINLF, gain_lf);
    // The source copies the filter's values when attached, so attach again after each change.
    Al().alSourcei(source_, AL_DIRECT_FILTER, static_cast<ALint>(filter_));
}

}  // namespace engine
