#pragma once
// PNG files for screenshots and for loading images into textures.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture;

/// The texture as PNG bytes: RGB, or RGBA when `keep_alpha`. Empty for an empty texture.
std::vector<uint8_t> EncodePng(const Texture& texture, bool keep_alpha = false);
/// Writes EncodePng's bytes to `path`, replacing a file there; false (and an error line saying
/// why) when it cannot.
bool WritePng(const Texture& texture, const std::string& path, bool keep_alpha = false);
/// Decodes PNG bytes of any colour type into `out` (RGBA8); false on bad data.
bool DecodePng(const std::vector<uint8_t>& bytes, Texture& out);
/// Reads and decodes a PNG file; false when it is missing or bad.
bool ReadPng(const std::string& path, Texture& out);

}  // namespace engine
