#pragma once
// Images the renderer can draw and game code can read: RGBA8 pixels on the CPU side, uploaded by
// the rendering backend when `version` changes. A render target lives on the GPU instead and is
// read back with the renderer's ReadPixels.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/handle.h"

namespace engine {

class Texture : public Object {
public:
    Texture() = default;
    Texture(int width, int height, Color fill = Color::White());
    /// A picture `paint` makes (width × height × 4 bytes) when its pixels are first read, as a
    /// renderer uploads it: a run that draws nothing never pays for painting it.
    Texture(int width, int height, std::function<std::vector<uint8_t>()> paint);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Row-major RGBA8, top row first; empty for a render target.
    const std::vector<uint8_t>& pixels() const {
        if (paint_)
            Paint();
        return pixels_;
    }
    void Resize(int width, int height, Color fill = Color::Clear());
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    /// Replaces every pixel; `rgba` must hold width × height × 4 bytes.
    void SetPixels(std::vector<uint8_t> rgba);
    /// Bumps the version so the backend uploads the pixels again.
    void MarkDirty() { ++version_; }
    uint64_t version() const { return version_; }

    /// Rendered into by a camera; has a depth buffer when `depth_bits` > 0.
    bool is_render_target = false;
    int depth_bits = 0;
    bool filter_linear = true;
    bool repeat = false;

    /// Backend's handle; managed by the rendering backend only.
    uint32_t backend_id = 0;
    uint64_t backend_version = 0;

private:
    void Paint() const;
    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    mutable std::function<std::vector<uint8_t>()> paint_;  // until the pixels are first read
    uint64_t version_ = 1;
};

/// A render target texture of the given size.
std::shared_ptr<Texture> MakeRenderTexture(int width, int height, int depth_bits = 24);

}  // namespace engine
