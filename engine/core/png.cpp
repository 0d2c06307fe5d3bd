/*
 * Turns a texture's RGBA8 pixels into PNG bytes and back through libpng's simplified png_image
 * interface. Saving runs from EncodePng to files::Write, with an empty vector standing for
 * failure; loading runs from ReadPng to DecodePng. The decoder touches the caller's texture only
 * after the whole picture has decoded, so bad data leaves it as it was.
 */
#include "engine/core/png.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/files.h"
#include "engine/render/texture.h"

namespace engine {

std::vector<uint8_t> EncodePng(const Texture& texture, bool keep_alpha) {
    std::vector<uint8_t> out;
    int w = texture.width(), h = texture.height();
    const std::vector<uint8_t>& rgba = texture.pixels();
    // libpng is given no buffer length, so the pixel count must match here: a 2×3 texture needs
    // exactly 24 bytes. Widening w first keeps the product out of int.
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4)
        return out;

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = keep_alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<uint8_t> packed;
    const void* src = rgba.data();
    if (!keep_alpha) {
        packed.resize(static_cast<size_t>(w) * h * 3);
        for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
            packed[j] = rgba[i];
            packed[j + 1] = rgba[i + 1];
            packed[j + 2] = rgba[i + 2];
        }
        src = packed.data();
    }
    // The first call, with a null buffer, only works out the size; the second fills a buffer of
    // that size. A row stride of 0 means tightly packed rows.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, src, 0, nullptr))
        return out;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, src, 0, nullptr)) {
        out.clear();
        return out;
    }
    out.resize(size);
    return out;
}

bool WritePng(const Texture& texture, const std::string& path, bool keep_alpha) {
    std::vector<uint8_t> bytes = EncodePng(texture, keep_alpha);
    if (bytes.empty())
        return false;
    // files::Write says why a write fails (a missing folder, a full disk), and never leaves half
    // a picture behind.
    return files::Write(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

bool DecodePng(const std::vector<uint8_t>& bytes, Texture& out) {
    if (bytes.empty())
        return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    // Set after begin_read, which fills in the file's own format; this asks for conversion to four
    // 8-bit channels.
    image.format = PNG_FORMAT_RGBA;
    // Refuse absurd sizes before allocating.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        // begin_read left decoder state attached to the image, which has to be released when
        // finish_read is not reached.
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.is_render_target = false;
    out.Resize(static_cast<int>(image.width), static_cast<int>(image.height));
    out.SetPixels(std::move(rgba));
    return true;
}

bool ReadPng(const std::string& path, Texture& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    return DecodePng(bytes, out);
}

}  // namespace engine
