#pragma once
// `wheelie --play-clip NAME [--out FILE]`: listen to one generated clip.

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"

namespace content {

/// Opens the sound device to play on, for the given world; null when there is none to hear.
using OpenAudioDevice = std::function<std::unique_ptr<engine::AudioDevice>(engine::World&)>;

/// Plays the generated clip `name` once on the device `open_device` gives, or with `out_file`
/// writes it to that WAV file instead. "list" (or an unknown name) prints every clip name.
/// Returns the process exit code: 0 done, 1 no device or unwritable file, 2 unknown name.
int PlayClipCommand(const std::string& name, const std::string& out_file = "",
                    const OpenAudioDevice& open_device = {});

}  // namespace content
