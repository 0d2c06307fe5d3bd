#pragma once
// The OpenAL Soft sound device. Without a usable device it logs one line and hands back the silent
// twin, so the game always gets an AudioDevice.

#include <memory>

#include "engine/audio/audio_device.h"

namespace engine {

class World;

/// Opens `settings.device_name` (or the default device) through OpenAL Soft; falls back to
/// CreateSilentAudio when that fails. One device at a time per process.
std::unique_ptr<AudioDevice> CreateOpenAlAudio(World& world, const AudioSettings& settings = {});

}  // namespace engine
