/*
 * Holds the state that rendering backends share: quality presets, the look, and the UI waiting to
 * be drawn. Submissions gather in ui_lists_ and world_ui_ until FinishUiFrame sets ui_consumed_;
 * the next submission then empties both before adding its own. Screenshot relies on the backend's
 * Capture for its picture.
 */
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/core/png.h"
#include "engine/render/texture.h"

namespace engine {

Renderer::Renderer() {
    // A shadow map's pass costs every texel on a software rasteriser: 1024² is already more
    // than a 1280 × 720 frame, and scenes can bake the shadows that lie beyond the map.
    presets_[0] = {0, 0, 0.25f, 200, false};
    presets_[1] = {512, 45, 0.25f, 500, true};
    presets_[2] = {1024, 60, 0.5f, 1000, true};
}

void Renderer::SetQualityLevel(int level) {
    quality_level_ = Clamp(level, 0, kQualityLevels - 1);
}

void Renderer::SetQualityPreset(int level, const QualityPreset& preset) {
    // An out-of-range level is ignored here, whereas SetQualityLevel clamps: level 5 selects 2
    // there but changes no preset here.
    if (level >= 0 && level < kQualityLevels)
        presets_[level] = preset;
}

void Renderer::CopyLook(const Renderer& other) {
    settings = other.settings;
    batching = other.batching;
    quality_level_ = other.quality_level_;
    for (int i = 0; i < kQualityLevels; ++i) presets_[i] = other.presets_[i];
}

bool Renderer::Screenshot(const std::string& path, int width, int height) {
    std::shared_ptr<Texture> image = Capture(width, height);
    if (!image || image->width() == 0) {
        Log::Error("Screenshot failed: nothing was captured");
        return false;
    }
    if (!WritePng(*image, path)) {
        Log::Error("Screenshot failed: cannot write " + path);
        return false;
    }
    return true;
}

void Renderer::BeginUiSubmission() {
    if (!ui_consumed_)
        return;
    ui_lists_.clear();
    world_ui_.clear();
    // Lowering the flag lets later submissions of either kind append instead of clearing again.
    ui_consumed_ = false;
}

void Renderer::SubmitUi(const DrawList2D& list) {
    BeginUiSubmission();
    ui_lists_.push_back(list);
}

void Renderer::SubmitWorldUi(const DrawList2D& list, const Mat4& model, int layer) {
    BeginUiSubmission();
    world_ui_.push_back({list, model, layer});
}

}  // namespace engine
