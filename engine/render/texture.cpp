#include "engine/render/texture.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {
// std::lround's rounding (halves away from zero) without the library call: painting a texture
// pixel by pixel spent most of its time there. x − trunc(x) is exact below 2^23.
uint8_t ToByte(float v) {
    const float x = Clamp01(v) * 255.0f;
    if (!(x >= 0))
        return 0;  // NaN, as lround's result narrowed to a byte
    const int whole = static_cast<int>(x);
    return static_cast<uint8_t>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}
}  // namespace

Texture::Texture(int width, int height, Color fill) {
    Resize(width, height, fill);
}

Texture::Texture(int width, int height, std::function<std::vector<uint8_t>()> paint)
    : width_(std::max(0, width)), height_(std::max(0, height)), paint_(std::move(paint)) {}

void Texture::Paint() const {
    std::vector<uint8_t> rgba = std::exchange(paint_, nullptr)();
    // A picture of the wrong size is refused as SetPixels refuses it, leaving the texture white.
    if (rgba.size() == static_cast<size_t>(width_) * height_ * 4)
        pixels_ = std::move(rgba);
    else
        pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 255);
}

void Texture::Resize(int width, int height, Color fill) {
    paint_ = nullptr;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    if (is_render_target) {
        pixels_.clear();
    } else {
        // Converted once: per pixel it was most of the cost of a glyph page at start-up.
        const uint8_t texel[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
        pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
        for (size_t i = 0; i < pixels_.size(); i += 4) std::copy_n(texel, 4, &pixels_[i]);
    }
    MarkDirty();
}

void Texture::SetPixel(int x, int y, Color c) {
    if (paint_)
        Paint();
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
        return;
    size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
    MarkDirty();
}

Color Texture::GetPixel(int x, int y) const {
    if (paint_)
        Paint();
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty())
        return Color::Clear();
    size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f,
            pixels_[i + 3] / 255.0f};
}

void Texture::SetPixels(std::vector<uint8_t> rgba) {
    if (rgba.size() != static_cast<size_t>(width_) * height_ * 4)
        return;
    paint_ = nullptr;
    pixels_ = std::move(rgba);
    MarkDirty();
}

std::shared_ptr<Texture> MakeRenderTexture(int width, int height, int depth_bits) {
    auto t = std::make_shared<Texture>();
    t->is_render_target = true;
    t->depth_bits = depth_bits;
    t->Resize(width, height);
    return t;
}

}  // namespace engine
