#pragma once
// OpenAL Soft device behind AudioDevice. Backend-private: only engine/openal/ includes this.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/audio_device.h"

namespace engine {

class OpenAlVoice;

/// Filter entry points of the effects extension, looked up at start.
struct AlEfx {
    LPALGENFILTERS gen_filters = nullptr;
    LPALDELETEFILTERS delete_filters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
    bool available() const { return gen_filters && delete_filters && filteri && filterf; }
};

class OpenAlAudioDevice final : public AudioDevice {
public:
    /// Takes ownership of an opened device and its current context.
    OpenAlAudioDevice(World& world, ALCdevice* device, ALCcontext* context, float master_volume);
    ~OpenAlAudioDevice() override;

    std::string_view backend() const override { return "openal"; }
    std::string device_name() const override { return device_name_; }
    std::unique_ptr<AudioVoice> CreateVoice() override;

    /// The buffer holding `clip` for a spatial (mono) or 2D voice, made on first use.
    ALuint Buffer(const std::shared_ptr<const AudioClip>& clip, bool spatial);
    const AlEfx& efx() const { return efx_; }
    /// 2D voices play through AL_SOFT_direct_channels: full level in both ears, no panning.
    bool direct_channels() const { return direct_channels_; }
    void Forget(OpenAlVoice* voice) { voices_.erase(voice); }

protected:
    void ApplyPaused(bool paused) override;
    void ApplyMasterVolume(float volume) override;
    void PlaceListener(Vec3 position, Quat rotation) override;
    void Advance(float real_dt) override;

private:
    struct BufferEntry {
        std::weak_ptr<const AudioClip> clip;
        ALuint native = 0;  // the clip's own channel layout
        ALuint twin = 0;    // the other layout (mono fold-down or stereo copy), on demand
    };

    ALCdevice* device_;
    ALCcontext* context_;
    std::string device_name_;
    AlEfx efx_;
    bool direct_channels_ = false;
    std::unordered_map<std::uint64_t, BufferEntry> buffers_;
    std::unordered_set<OpenAlVoice*> voices_;
};

}  // namespace engine
