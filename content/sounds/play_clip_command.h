#pragma once
// `wheelie --play-clip NAME [--out FILE]`: listen to one generated clip.

#include <string>

namespace content {

/// Plays the generated clip `name` once on the default sound device, or with `out_file` writes
/// it to that WAV file instead. "list" (or an unknown name) prints every clip name. Returns the
/// process exit code: 0 done, 1 no device or unwritable file, 2 unknown name.
int PlayClipCommand(const std::string& name, const std::string& out_file = "");

}  // namespace content
