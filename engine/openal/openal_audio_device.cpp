/*
 * Opens an OpenAL Soft device, or falls back to the silent one, and owns the device, its context,
 * the sample buffers and a registry of live voices. Voices ask Buffer for a clip in the layout
 * they need; the result is cached by clip id and freed in Advance once the clip has expired.
 * Callers own the voices, so one may outlive the device: teardown orphans the voices first, then
 * deletes the buffers, the context and the device.
 */
#include "engine/openal/openal_audio_device.h"

#include <AL/alext.h>

#include "engine/core/log.h"
#include "engine/headless/silent_audio.h"
#include "engine/openal/al_convert.h"
#include "engine/openal/openal_audio.h"
#include "engine/openal/openal_library.h"
#include "engine/openal/openal_voice.h"

namespace engine {

using al::Al;

namespace {
// Stands in when the library has no source left: never plays.
class MuteVoice final : public AudioVoice {
public:
    void Play(std::shared_ptr<const AudioClip>, const VoiceParams&) override {}
    void Stop() override {}
    void Pause() override {}
    void Resume() override {}
    void Apply(const VoiceParams&) override {}
    VoiceState state() const override { return VoiceState::kStopped; }
    float time() const override { return 0; }
    void SetTime(float) override {}
    const AudioClip* clip() const override { return nullptr; }
};
}  // namespace

OpenAlAudioDevice::OpenAlAudioDevice(World& world, ALCdevice* device, ALCcontext* context,
                                     float master_volume)
    : AudioDevice(world), device_(device), context_(context) {
    const ALCchar* name = Al().alcIsExtensionPresent(device_, "ALC_ENUMERATE_ALL_EXT")
                              ? Al().alcGetString(device_, ALC_ALL_DEVICES_SPECIFIER)
                              : nullptr;
    if (!name)
        name = Al().alcGetString(device_, ALC_DEVICE_SPECIFIER);
    if (name)
        device_name_ = name;
    // Extension functions have to be looked up at run time. If one is missing, available() is
    // false and voices skip their filters.
    if (Al().alcIsExtensionPresent(device_, "ALC_EXT_EFX")) {
        efx_.gen_filters = reinterpret_cast<LPALGENFILTERS>(Al().alGetProcAddress("alGenFilters"));
        efx_.delete_filters =
            reinterpret_cast<LPALDELETEFILTERS>(Al().alGetProcAddress("alDeleteFilters"));
        efx_.filteri = reinterpret_cast<LPALFILTERI>(Al().alGetProcAddress("alFilteri"));
        efx_.filterf = reinterpret_cast<LPALFILTERF>(Al().alGetProcAddress("alFilterf"));
    }
    if (!efx_.available())
        Log::Info("Audio: no effects extension; high-pass filters are ignored");
    direct_channels_ = Al().alIsExtensionPresent("AL_SOFT_direct_channels");
    // With the rolloff of 1 that spatial voices use, gain is minimum distance over distance: a
    // minimum of 2 heard from 8 gives 2 / 8 = 0.25. Beyond the maximum distance it stops falling.
    Al().alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    SetMasterVolume(master_volume);
}

// Orphan erases the voice from voices_ through Forget, so the loop takes the first element until
// none is left; a range loop would step from an erased one. It also detaches the buffers, which
// OpenAL refuses to delete while a source uses them.
OpenAlAudioDevice::~OpenAlAudioDevice() {
    while (!voices_.empty()) (*voices_.begin())->Orphan();
    for (auto& [id, entry] : buffers_) {
        if (entry.native)
            Al().alDeleteBuffers(1, &entry.native);
        if (entry.twin)
            Al().alDeleteBuffers(1, &entry.twin);
    }
    // A context must not be current when it is destroyed.
    Al().alcMakeContextCurrent(nullptr);
    Al().alcDestroyContext(context_);
    Al().alcCloseDevice(device_);
}

std::unique_ptr<AudioVoice> OpenAlAudioDevice::CreateVoice() {
    ALuint source = 0;
    // Clears any earlier error, so the check below sees just the result of alGenSources.
    Al().alGetError();
    Al().alGenSources(1, &source);
    if (Al().alGetError() != AL_NO_ERROR) {
        Log::Error("Audio: out of OpenAL sources; this source stays silent");
        return std::make_unique<MuteVoice>();
    }
    auto voice = std::make_unique<OpenAlVoice>(this, source);
    // A plain pointer: the caller owns the voice, which takes itself out again in Orphan.
    voices_.insert(voice.get());
    return voice;
}

ALuint OpenAlAudioDevice::Buffer(const std::shared_ptr<const AudioClip>& clip, bool spatial) {
    // Creates an empty entry for a new clip; a buffer name of 0 means not uploaded yet.
    BufferEntry& entry = buffers_[clip->id()];
    const auto upload = [&](ALuint& buffer, int channels, const std::vector<std::int16_t>& pcm) {
        Al().alGenBuffers(1, &buffer);
        Al().alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                          static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                          clip->sample_rate());
    };
    if (!entry.native) {
        // Held weakly, so the cache does not keep the clip alive and Advance can see it expire.
        entry.clip = clip;
        upload(entry.native, clip->channels(), clip->samples());
    }
    // OpenAL pans only mono buffers; 2D voices want two channels straight to the ears.
    const int wanted = spatial ? 1 : (direct_channels_ ? 2 : clip->channels());
    // A stereo clip needs the twin when spatial, a mono clip when 2D with direct channels;
    // otherwise the clip's own layout serves.
    if (wanted == clip->channels())
        return entry.native;
    if (!entry.twin) {
        const auto& in = clip->samples();
        std::vector<std::int16_t> out;
        if (wanted == 1) {
            // Samples are interleaved left and right, so two make one mono sample: 1000 and 3000
            // become 2000. The sum is an int, so two full-scale samples do not overflow.
            out.resize(in.size() / 2);
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = static_cast<std::int16_t>((in[2 * i] + in[2 * i + 1]) / 2);
        } else {
            out.resize(in.size() * 2);
            for (size_t i = 0; i < in.size(); ++i) out[2 * i] = out[2 * i + 1] = in[i];
        }
        upload(entry.twin, wanted, out);
    }
    return entry.twin;
}

void OpenAlAudioDevice::ApplyPaused(bool paused) {
    for (OpenAlVoice* v : voices_) paused ? v->Hold() : v->Release();
}

void OpenAlAudioDevice::ApplyMasterVolume(float volume) {
    Al().alListenerf(AL_GAIN, volume);
}

void OpenAlAudioDevice::PlaceListener(Vec3 position, Quat rotation) {
    ALfloat pos[3];
    ALfloat orientation[6];
    al::ToAl(position, pos);
    // OpenAL takes the orientation as six floats, forward first and then up.
    al::ToAl(rotation * Vec3::Forward(), orientation);
    al::ToAl(rotation * Vec3::Up(), orientation + 3);
    Al().alListenerfv(AL_POSITION, pos);
    Al().alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudioDevice::Advance(float) {
    // Clips nobody holds any more: no source can still have their buffers attached.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        // A voice holds its clip by shared_ptr for as long as the buffer is attached, so expiry
        // shows that no source uses it.
        if (!it->second.clip.expired()) {
            ++it;
            continue;
        }
        if (it->second.native)
            Al().alDeleteBuffers(1, &it->second.native);
        if (it->second.twin)
            Al().alDeleteBuffers(1, &it->second.twin);
        it = buffers_.erase(it);
    }
}

std::unique_ptr<AudioDevice> CreateOpenAlAudio(World& world, const AudioSettings& settings) {
    const char* name = settings.device_name.empty() ? nullptr : settings.device_name.c_str();
    // The function pointers stay null until OpenAl() has loaded the library, so it is asked first.
    ALCdevice* device = al::OpenAl() ? Al().alcOpenDevice(name) : nullptr;
    if (!device) {
        Log::Info("Audio: no sound device" +
                  (name ? " named \"" + settings.device_name + "\"" : std::string()) +
                  "; the game runs silent");
        return CreateSilentAudio(world);
    }
    // Key and value pairs ended by 0. The frequency is a request, so the actual rate is read back
    // below for the log.
    const ALCint attributes[] = {ALC_FREQUENCY, settings.frequency, 0};
    ALCcontext* context = Al().alcCreateContext(device, attributes);
    if (!context || !Al().alcMakeContextCurrent(context)) {
        if (context)
            Al().alcDestroyContext(context);
        Al().alcCloseDevice(device);
        Log::Info("Audio: the sound device would not start; the game runs silent");
        return CreateSilentAudio(world);
    }
    // The constructor calls OpenAL functions that need a current context, so it runs after
    // alcMakeContextCurrent.
    auto audio =
        std::make_unique<OpenAlAudioDevice>(world, device, context, settings.master_volume);
    ALCint rate = 0;
    Al().alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    Log::Info("Audio: OpenAL Soft on \"" + audio->device_name() + "\" at " + std::to_string(rate) +
              " Hz");
    return audio;
}

}  // namespace engine
