#pragma once
// The sound service: plays the world's AudioSources through a backend (OpenAL Soft, or a silent
// twin that keeps the same playing state for tests and machines without a sound device).
// Chosen once at start-up: world.Provide<AudioDevice>(CreateOpenAlAudio(world)).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_voice.h"
#include "engine/core/math.h"
#include "engine/scene/subsystem.h"

namespace engine {

class World;
class AudioSource;

/// How the real device is opened.
struct AudioSettings {
    /// Output device by name; empty for the system default.
    std::string device_name;
    /// Mixing rate in Hz.
    int frequency = 44100;
    /// Initial master volume 0 … 1.
    float master_volume = 1;
};

class AudioDevice : public Subsystem {
public:
    explicit AudioDevice(World& world) : world_(world) {}
    ~AudioDevice() override = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// The global pause flag: every source falls silent and keeps its place until it is cleared.
    bool paused() const { return paused_; }
    void SetPaused(bool paused);
    /// Gain over every source, 0 … 1.
    float master_volume() const { return master_volume_; }
    void SetMasterVolume(float volume);

    /// "openal" or "silent".
    virtual std::string_view backend() const = 0;
    /// Name of the opened output device ("" for the silent twin).
    virtual std::string device_name() const = 0;
    /// A voice for one source; it lives as long as the source that owns it.
    virtual std::unique_ptr<AudioVoice> CreateVoice() = 0;

    /// Places the listener on the first active AudioListener and pushes every source's fields.
    void LateFrame() final;

    /// Sources playing through this device register while enabled; see AudioSource.
    void Attach(AudioSource& source);
    void Detach(AudioSource& source);

protected:
    virtual void ApplyPaused(bool paused) = 0;
    virtual void ApplyMasterVolume(float volume) = 0;
    /// World pose of the ears (Z forward, Y up).
    virtual void PlaceListener(Vec3 position, Quat rotation) = 0;
    /// After the sources were synced, `real_dt` real seconds after the previous frame.
    virtual void Advance(float /*real_dt*/) {}

    World& world_;

private:
    bool paused_ = false;
    float master_volume_ = 1;
    std::vector<AudioSource*> sources_;
};

}  // namespace engine
