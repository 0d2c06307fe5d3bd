// Image effects on a camera: bloom, colour aberration and depth of field, done in one composite
// pass over the camera's picture, with half- or quarter-size blurs behind bloom and the focus blur.

#include <algorithm>
#include <cmath>

#include "engine/gles/gles_renderer_impl.h"
#include "engine/render/bloom.h"
#include "engine/render/color_aberration.h"
#include "engine/render/depth_of_field.h"
#include "engine/scene/game_object.h"

namespace engine::gles {
namespace {

// Finds the effect on the camera's own object and treats a disabled one like a missing one, so
// callers need only a null test.
template <class T>
const T* Active(const Camera& camera) {
    const T* t = camera.game_object().GetComponent<T>();
    return t && t->is_active_and_enabled() ? t : nullptr;
}

}  // namespace

// RenderCameraTo asks this before drawing, because the answer decides whether the scene goes to
// scene_target_ or straight to the output.
bool GlesRenderer::WantsPost(const Camera& camera) const {
    return Active<Bloom>(camera) || Active<ColorAberration>(camera) || Active<DepthOfField>(camera);
}

// The bound vertex array has no attributes, so the vertex program has to form the covering
// triangle by itself. The caller sets program, target and textures first.
void GlesRenderer::FullscreenPass() {
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
}

// NOLINTNEXTLINE(readability-function-size): bloom, depth of field, colour split, composite
void GlesRenderer::PostProcess(const Camera& camera, const CameraView& view, const Output& out,
                               int vx, int vy, int vw, int vh) {
    const Bloom* bloom = Active<Bloom>(camera);
    const ColorAberration* aberration = Active<ColorAberration>(camera);
    const DepthOfField* dof = Active<DepthOfField>(camera);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);

    float scale = std::clamp(quality().effect_scale, 0.1f, 1.0f);
    // The blurs work on a reduced copy, at least one pixel in size: a 1920 x 1080 view at scale
    // 0.5 uses 960 x 540.
    int ew = std::max(1, static_cast<int>(vw * scale)),
        eh = std::max(1, static_cast<int>(vh * scale));
    // Blur radii are given for a 1080-line picture; the taps reach 4 steps each way.
    float pixels_per_unit = vh / 1080.0f * scale;

    auto downsample = [&](ColorTarget& dst, float threshold) {
        // Ensure has to come before the binds: when it makes a new target it leaves framebuffer 0
        // and its own texture bound.
        dst.Ensure(ew, eh, false);
        glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
        glViewport(0, 0, ew, eh);
        downsample_.Use();
        downsample_.Set("u_source", 0);
        downsample_.Set("u_texel", Vec2{1.0f / vw, 1.0f / vh});
        downsample_.Set("u_threshold", threshold);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene_target_.texture);
        FullscreenPass();
    };
    auto blur = [&](ColorTarget& ping, float radius_px) {
        effect_b_.Ensure(ew, eh, false);
        // With a radius of 8 on a 1080-line view at scale 0.5, the step is 8 * 0.5 / 4 = 1 texel
        // of the small picture. The floor of 0.5 keeps the taps from falling on one spot.
        float step = std::max(0.5f, radius_px * pixels_per_unit / 4.0f);
        blur_.Use();
        blur_.Set("u_source", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindFramebuffer(GL_FRAMEBUFFER, effect_b_.fbo);
        glViewport(0, 0, ew, eh);
        // The horizontal pass goes from ping to effect_b_ and the vertical one back, so the result
        // ends in ping and effect_b_ is free for the next blur.
        glBindTexture(GL_TEXTURE_2D, ping.texture);
        blur_.Set("u_step", Vec2{step / ew, 0});
        FullscreenPass();
        glBindFramebuffer(GL_FRAMEBUFFER, ping.fbo);
        glBindTexture(GL_TEXTURE_2D, effect_b_.texture);
        blur_.Set("u_step", Vec2{0, step / eh});
        FullscreenPass();
    };
    if (dof) {
        // A threshold of -1 lies below any value the scene's 8-bit colour can hold; bloom's own
        // threshold is kept at 0 or more.
        downsample(effect_a_, -1);
        blur(effect_a_, dof->max_blur);
    }
    if (bloom) {
        downsample(bloom_a_, std::max(0.0f, bloom->threshold));
        blur(bloom_a_, bloom->radius);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
    // Scissoring is off, so the viewport alone confines the composite to this camera's part of the
    // output.
    glViewport(vx, vy, vw, vh);
    composite_.Use();
    composite_.Set("u_scene", 0);
    composite_.Set("u_depth", 1);
    composite_.Set("u_blurred", 2);
    composite_.Set("u_bloom", 3);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_target_.texture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scene_target_.depth);
    glActiveTexture(GL_TEXTURE2);
    // An effect that is off gets the scene picture in its slot, so its sampler still has a valid
    // texture, and the u_use flags tell the program to ignore it.
    glBindTexture(GL_TEXTURE_2D, dof ? effect_a_.texture : scene_target_.texture);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, bloom ? bloom_a_.texture : scene_target_.texture);
    composite_.Set("u_use_dof", dof ? 1 : 0);
    composite_.Set("u_use_bloom", bloom ? 1 : 0);
    composite_.Set("u_aberration", aberration ? std::max(0.0f, aberration->intensity) : 0.0f);
    composite_.Set("u_bloom_intensity", bloom ? bloom->intensity : 0.0f);
    composite_.Set("u_clip", Vec2{view.near_clip, view.far_clip});
    composite_.Set("u_orthographic", camera.orthographic ? 1 : 0);
    if (dof)
        composite_.Set("u_focus",
                       Vec2{dof->FocusDistanceFrom(view.position, view.forward), dof->focus_range});
    FullscreenPass();
    // Unit 0 is made active again and the depth state restored for whatever draws next.
    glActiveTexture(GL_TEXTURE0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine::gles
