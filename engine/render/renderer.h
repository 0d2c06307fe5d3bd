#pragma once
// The rendering service. Each frame it draws every enabled camera in depth order (into the
// window or the camera's render texture), then the UI draw list on top, and presents. Chosen once
// at start-up: the OpenGL ES backend, or the headless one that draws nothing.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list_2d.h"
#include "engine/render/render_settings.h"
#include "engine/scene/layers.h"
#include "engine/scene/subsystem.h"

namespace engine {

class Camera;
class Texture;
class World;

/// What the last frame cost.
struct RenderStats {
    int draw_calls = 0;
    int triangles = 0;
    int cameras = 0;
    /// Renderers that passed culling (counted per camera).
    int visible_renderers = 0;
    /// Merged static buffers that exist.
    int static_batches = 0;
};

/// What a quality level stands for.
struct QualityPreset {
    /// Sun shadow map size in texels; 0 turns shadows off.
    int shadow_map_size = 2048;
    /// Shadows are drawn up to this many metres from the camera.
    float shadow_distance = 80;
    /// Resolution of the blur behind bloom and depth of field, as a fraction of the picture.
    float effect_scale = 0.5f;
    /// Cap on drawn particles per emitter.
    int max_particles = 1000;
    /// Point lights worked out per pixel; otherwise per vertex (a pool of light on a big face
    /// then fades out).
    bool pixel_lights = true;
};

class Renderer : public Subsystem {
public:
    static constexpr int kQualityLevels = 3;

    /// Fog, sky and ambient light; read every frame.
    RenderSettings settings;
    /// Merge static renderers and instance the rest; false draws every object on its own
    /// (for comparison and debugging).
    bool batching = true;

    /// 0 (fastest) … 2 (best); takes effect from the next frame. Out-of-range values are clamped.
    void SetQualityLevel(int level);
    int quality_level() const { return quality_level_; }
    const QualityPreset& quality() const { return presets_[quality_level_]; }
    /// Changes what a level stands for.
    void SetQualityPreset(int level, const QualityPreset& preset);
    /// Takes `other`'s settings, batching, quality level and presets: another renderer drawing
    /// the same world looks the same.
    void CopyLook(const Renderer& other);

    /// What the last frame cost.
    virtual const RenderStats& stats() const { return stats_; }
    /// Size of the window's drawable area in pixels.
    virtual Vec2 screen_size() const = 0;

    /// Draws one camera now into its target texture (or the window's back buffer).
    virtual void RenderCamera(Camera& camera) = 0;
    /// Copies the rectangle (x, y, w, h) of a render target, origin top-left, into `dest` as opaque
    /// RGB, resizing it to w × h. False when `source` is not a render target or the rectangle
    /// falls outside it.
    virtual bool ReadPixels(const Texture& source, int x, int y, int w, int h, Texture& dest) = 0;
    /// Renders what the window would show (every camera without a target, then the UI scaled to
    /// fit) into a readable texture of `width` × `height`; 0 takes the window's size.
    virtual std::shared_ptr<Texture> Capture(int width = 0, int height = 0) = 0;
    /// Capture encoded as PNG and written to `path`; false (and an error line) on failure.
    bool Screenshot(const std::string& path, int width = 0, int height = 0);

    /// Screen-space UI for this frame: window pixels, origin top-left, drawn after every camera.
    /// The list is copied; later submissions in the same frame are drawn on top.
    void SubmitUi(const DrawList2D& list);
    /// A world-space canvas: `model` maps canvas pixels (x right, y down) into the world; drawn
    /// by cameras that see `layer`, after the opaque scene.
    void SubmitWorldUi(const DrawList2D& list, const Mat4& model, int layer = Layers::kUI);

protected:
    struct WorldUi {
        DrawList2D list;
        Mat4 model;
        int layer = 0;
    };
    Renderer();
    /// Called at the end of Render: the next submission starts a new frame's lists.
    void FinishUiFrame() { ui_consumed_ = true; }
    void BeginUiSubmission();

    RenderStats stats_;
    std::vector<DrawList2D> ui_lists_;
    std::vector<WorldUi> world_ui_;

private:
    int quality_level_ = 2;
    QualityPreset presets_[kQualityLevels];
    bool ui_consumed_ = false;
};

}  // namespace engine
