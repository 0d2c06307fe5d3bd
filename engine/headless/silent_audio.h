#pragma once
// The silent twin of the sound device: no output, but every source keeps its playing state and
// its clock (real time × pitch), so game logic behaves as with a real device.

#include <memory>

#include "engine/audio/audio_device.h"

namespace engine {

class World;

/// A device that plays nothing; never fails.
std::unique_ptr<AudioDevice> CreateSilentAudio(World& world);

}  // namespace engine
