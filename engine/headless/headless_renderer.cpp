/*
 * Stands in for a drawing renderer by counting what each camera would show, and only when asked.
 * Render marks the counts stale and closes the UI frame; the next stats call recounts over the
 * sorted cameras and keeps the result until another Render. Pictures come from a second renderer,
 * made through the factory on the first capture, which receives this one's look and UI lists
 * before it draws.
 */
#include "engine/headless/headless_renderer.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

class HeadlessRenderer final : public Renderer {
public:
    HeadlessRenderer(World& world, CaptureRendererFactory capture)
        : world_(world), scene_(RenderScene::Of(world)), capture_factory_(std::move(capture)) {}

    // Nothing is drawn, so the culling behind the stats waits until someone reads them: a
    // headless ride then costs no more than its simulation.
    void Render() override {
        stale_ = true;
        FinishUiFrame();
    }

    const RenderStats& stats() const override {
        if (stale_) {
            stale_ = false;
            // Counting changes stats_ through the non-const RenderCamera, so the const getter
            // needs this cast; it is well defined because CreateHeadlessRenderer makes the object
            // non-const.
            auto* self = const_cast<HeadlessRenderer*>(this);
            self->stats_ = {};
            for (Camera* cam : scene_.SortedCameras()) self->RenderCamera(*cam);
        }
        return stats_;
    }

    Vec2 screen_size() const override { return world_.input().screen_size(); }

    // Adds to stats_ without clearing it; stats zeroes the counts once before its loop so that the
    // cameras sum up.
    void RenderCamera(Camera& camera) override {
        Vec2 out = camera.target_texture ? Vec2{static_cast<float>(camera.target_texture->width()),
                                                static_cast<float>(camera.target_texture->height())}
                                         : screen_size();
        CameraView view = camera.MakeView(out);
        ++stats_.cameras;
        for (const MeshRenderer* r : scene_.mesh_renderers.items()) {
            if (!r->mesh)
                continue;
            int layer = r->game_object().layer;
            if (!(camera.culling_mask & MaskOf(layer)))
                continue;
            Bounds b = r->world_bounds();
            if (!view.frustum.Intersects(b))
                continue;
            // Measured to the centre of the bounds, so with a limit of 100 a renderer centred 120
            // away is dropped even if its box reaches to 90.
            if (Distance(b.Center(), view.position) > camera.CullDistance(layer))
                continue;
            ++stats_.visible_renderers;
        }
    }

    bool ReadPixels(const Texture& source, int x, int y, int w, int h, Texture& dest) override {
        // A refused read returns before dest is touched. The far edge is inclusive: on a source
        // 100 wide, x = 60 takes w = 40 but not 41.
        if (!source.is_render_target || w <= 0 || h <= 0 || x < 0 || y < 0 ||
            x + w > source.width() || y + h > source.height())
            return false;
        dest.is_render_target = false;
        dest.Resize(w, h, Color::Black());
        return true;
    }

    std::shared_ptr<Texture> Capture(int width, int height) override {
        Vec2 s = screen_size();
        // One unusable side replaces both: 640 by 0 on a 1280 by 720 screen becomes 1280 by 720,
        // not 640 by 720.
        if (width <= 0 || height <= 0) {
            width = static_cast<int>(s.x);
            height = static_cast<int>(s.y);
        }
        // Still unusable when the screen itself has no size.
        if (width <= 0 || height <= 0)
            return nullptr;
        // Its screen is this one, so UI lists in screen pixels land where they should.
        if (!capturer_ && capture_factory_) {
            capturer_ = capture_factory_(s.x > 0 ? static_cast<int>(s.x) : width,
                                         s.y > 0 ? static_cast<int>(s.y) : height);
            capture_factory_ = nullptr;  // one attempt: a missing context stays missing
        }
        if (!capturer_) {
            Log::Error(
                "A headless run cannot draw a picture without an off-screen OpenGL ES context");
            return nullptr;
        }
        // Look and UI are handed over again at each capture, since the capturer is kept between
        // captures while this renderer's state moves on.
        capturer_->CopyLook(*this);
        for (const DrawList2D& list : ui_lists_) capturer_->SubmitUi(list);
        for (const WorldUi& w : world_ui_) capturer_->SubmitWorldUi(w.list, w.model, w.layer);
        return capturer_->Capture(width, height);
    }

private:
    World& world_;
    mutable bool stale_ = false;
    RenderScene& scene_;
    CaptureRendererFactory capture_factory_;
    std::unique_ptr<Renderer> capturer_;
};

}  // namespace

std::unique_ptr<Renderer> CreateHeadlessRenderer(World& world, CaptureRendererFactory capture) {
    return std::make_unique<HeadlessRenderer>(world, std::move(capture));
}

}  // namespace engine
