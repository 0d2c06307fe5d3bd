#pragma once
// Whole-file reads and writes and folders. Failures are logged and returned, never thrown.

#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

/// Whether something (file or folder) exists at `path`.
bool Exists(const std::string& path);
/// The whole file; nullopt (and an error line) when it cannot be read.
std::optional<std::string> Read(const std::string& path);
/// Replaces the file with `contents` atomically: readers see the old or the new file, never a
/// part, even if the game dies mid-write. The folder must exist. False (and an error line) on
/// failure, and the old file is left as it was.
bool Write(const std::string& path, std::string_view contents);
/// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolders(const std::string& path);
/// `folder`/`name` when `name` is a relative path that stays inside `folder` (no "..", no
/// leading '/', no NUL); nullopt otherwise. For names that come from content or the player.
std::optional<std::string> JoinInside(const std::string& folder, std::string_view name);

}  // namespace engine::files
