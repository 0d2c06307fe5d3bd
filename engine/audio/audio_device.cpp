/*
 * Keeps the global pause flag, the master volume and the list of enabled sources, and drives the
 * backend once a frame. In each frame the listener is placed first, then the sources push their
 * fields, and Advance comes last, so a backend steps with current values.
 */
#include "engine/audio/audio_device.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

void AudioDevice::SetPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    ApplyPaused(paused);
}

void AudioDevice::SetMasterVolume(float volume) {
    master_volume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyMasterVolume(master_volume_);
}

void AudioDevice::LateFrame() {
    for (Component* listener : world_.LiveOfType<AudioListener>()) {
        const Transform& t = listener->transform();
        PlaceListener(t.position(), t.rotation());
        break;
    }
    // A sync never attaches or detaches, so the list is stable here.
    for (AudioSource* source : sources_) source->SyncVoice();
    Advance(world_.time().unscaled_delta());
}

void AudioDevice::Attach(AudioSource& source) {
    // A source attached twice is still listed once, so it is synced once a frame.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end())
        sources_.push_back(&source);
}

void AudioDevice::Detach(AudioSource& source) {
    std::erase(sources_, &source);
}

}  // namespace engine
