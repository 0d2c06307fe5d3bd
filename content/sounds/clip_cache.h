#pragma once
// Generated clips kept on disk between runs, so a start needs not make them again. One file per
// clip, stamped with the generator's version and a checksum: a file of another version, cut
// short or damaged reads as missing.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace content {

/// Writes `clip` to `path` stamped with `version`, through a temporary file beside it renamed
/// into place, so a reader (another run) never sees half a file. False when it cannot be
/// written; the folder must exist.
bool SaveCachedClip(const std::string& path, const engine::AudioClip& clip, std::uint32_t version);

/// The clip in `path` named `name`; null when the file is missing, unreadable, of another
/// `version`, truncated, overlong or damaged.
std::shared_ptr<const engine::AudioClip> LoadCachedClip(const std::string& path, std::string name,
                                                        std::uint32_t version);

}  // namespace content
