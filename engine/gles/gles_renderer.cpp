/*
 * Draws the world through OpenGL ES 3: each frame it refreshes the static batches, renders the
 * cameras in sorted order, lays the UI on top and swaps the window. For one camera, lighting and
 * the shadow map come first, then culling into a Pass, then opaque, sky, decals and the blended
 * layers, and last the image effects if wanted. That Pass carries view, lights and visible items
 * between the steps. Programs, the shadow map and the winding state are shared by all cameras, so
 * steps must restore what later ones assume. Init must succeed before anything is drawn.
 */
#include "engine/gles/gles_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/gles/gles_renderer_impl.h"
#include "engine/gles/shaders.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

// Gives null when Init fails, and the renderer made so far is destroyed on the way out; the caller
// must be ready for no renderer.
std::unique_ptr<Renderer> CreateGlesRenderer(World& world, Window& window) {
    auto r = std::make_unique<gles::GlesRenderer>(world, window);
    if (!r->Init())
        return nullptr;
    return r;
}

}  // namespace engine

namespace engine::gles {
namespace {

bool InMask(LayerMask mask, int layer) {
    return (mask & MaskOf(layer)) != 0;
}

// A clamped 2D texture, left bound. Depth textures with `compare` sample as shadow maps.
GLuint NewTexture(GLint internal_format, int w, int h, GLenum format, GLenum type, GLint filter,
                  bool compare = false, const void* pixels = nullptr) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Only level 0 is given, so the filter must be one without mipmaps or the texture would be
    // incomplete.
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, w, h, 0, format, type, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (compare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // Sampling then returns the result of the test "reference at or before stored depth",
        // which means lit, instead of the depth itself.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return t;
}

}  // namespace

// Makes the target match the size and depth choice, and does nothing if it already does, so it can
// be called each frame. Sizes below 1 become 1. When it rebuilds, the old contents are lost and
// framebuffer 0 ends up bound, so callers bind the target afterwards.
void ColorTarget::Ensure(int w, int h, bool with_depth) {
    w = std::max(1, w);
    h = std::max(1, h);
    if (fbo && width == w && height == h && (depth != 0) == with_depth)
        return;
    Free();
    width = w;
    height = h;
    texture = NewTexture(GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (with_depth) {
        // A depth texture read without comparison may not be filtered linearly in ES 3.0, so it
        // has to use GL_NEAREST.
        depth =
            NewTexture(GL_DEPTH_COMPONENT24, w, h, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Setting all fields back to their defaults makes a second call harmless and tells Ensure to build
// anew.
void ColorTarget::Free() {
    if (texture)
        glDeleteTextures(1, &texture);
    if (depth)
        glDeleteTextures(1, &depth);
    if (fbo)
        glDeleteFramebuffers(1, &fbo);
    *this = {};
}

GlesRenderer::GlesRenderer(World& world, Window& window)
    : world_(world), window_(window), context_keeper_(window.context_keeper()) {}

// Members are initialised in the order the class declares them, so owned_window_ must stay
// declared before window_, which refers to what it holds.
GlesRenderer::GlesRenderer(World& world, std::unique_ptr<Window> owned)
    : world_(world),
      owned_window_(std::move(owned)),
      window_(*owned_window_),
      context_keeper_(window_.context_keeper()) {}

// GL deletes act on the current context, so it is made current before the objects go. After a
// failed Init many names are still 0, which the GL delete calls ignore.
GlesRenderer::~GlesRenderer() {
    window_.MakeContextCurrent();
    ForgetFlares(true);
    statics_.reset();
    cache_.reset();
    scene_target_.Free();
    effect_a_.Free();
    effect_b_.Free();
    bloom_a_.Free();
    GLuint vaos[] = {empty_vao_, sprite_vao_, ui_vao_};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {instance_vbo_, sprite_vbo_, ui_vbo_, ui_ibo_};
    glDeleteBuffers(4, buffers);
    GLuint textures[] = {shadow_tex_, dummy_shadow_};
    glDeleteTextures(2, textures);
    if (shadow_fbo_)
        glDeleteFramebuffers(1, &shadow_fbo_);
}

bool GlesRenderer::Init() {
    window_.MakeContextCurrent();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Comparing 11 characters accepts any 3.x version string. A desktop context, whose string does
    // not begin this way, is refused.
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        Log::Error(std::string("OpenGL ES 3.0 is needed; the context offers ") +
                   (version ? version : "nothing"));
        return false;
    }
    using namespace shaders;
    bool ok = true;
    // Lit variants are built as draws first ask for them (most never are); the plain one now,
    // so a broken program shows at start-up.
    ok = BuildLit(0);
    // Variant 1 serves the static batches, variant 0 the meshes that bring their own model matrix.
    // The loop ends at the first program that fails.
    for (int v = 0; v < 2 && ok; ++v)
        ok = decal_[v].Build("decal", WithVariant(kMeshVertex, v, "DECAL_PROGRAM"),
                             kDecalFragment) &&
             depth_[v].Build("depth", WithVariant(kMeshVertex, v, "DEPTH_PROGRAM"), kDepthFragment);
    ok = ok && sky_.Build("sky", kSkyVertex, kSkyFragment) &&
         downsample_.Build("downsample", kFullscreenVertex, kDownsampleFragment) &&
         blur_.Build("blur", kFullscreenVertex, kBlurFragment) &&
         composite_.Build("composite", kFullscreenVertex, kCompositeFragment) &&
         sprite_.Build("sprite", kSpriteVertex, kSpriteFragment);
    if (!ok)
        return false;
    scene_ = &RenderScene::Of(world_);
    cache_ = std::make_unique<GpuCache>();
    statics_ = std::make_unique<StaticBatches>();
    glGenVertexArrays(1, &empty_vao_);
    glGenBuffers(1, &instance_vbo_);

    glGenVertexArrays(1, &sprite_vao_);
    glGenBuffers(1, &sprite_vbo_);
    glBindVertexArray(sprite_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, sprite_vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          BufferOffset(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          BufferOffset(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the bytes to 0 … 1, so 255 arrives in the program as 1.0. The UI vertices
    // below carry float colours and need no scaling.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex),
                          BufferOffset(offsetof(SpriteVertex, color)));

    glGenVertexArrays(1, &ui_vao_);
    glGenBuffers(1, &ui_vbo_);
    glGenBuffers(1, &ui_ibo_);
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    // This binding is recorded in ui_vao_, which therefore has to be bound already.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          BufferOffset(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          BufferOffset(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          BufferOffset(offsetof(Vertex2D, color)));
    // Unbinding keeps later index buffer binds from changing ui_vao_ by accident.
    glBindVertexArray(0);

    // A shadow sampler must always see a depth texture, even with shadows off.
    const uint32_t far_depth = 0xFFFFFFFFu;
    dummy_shadow_ = NewTexture(GL_DEPTH_COMPONENT24, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                               GL_NEAREST, true, &far_depth);
    // This must agree with mirrored_winding_ being false at the start, since SetMirroredWinding
    // only calls GL when its remembered value changes.
    glFrontFace(GL_CW);
    return !CheckGlError("renderer set-up");
}

Vec2 GlesRenderer::screen_size() const {
    return {static_cast<float>(window_.drawable_width()),
            static_cast<float>(window_.drawable_height())};
}

// Expects the vertex array and program to be bound. first counts indices, not bytes: 300 becomes
// an offset of 1200. For the statistics, 36 indices drawn 10 times count as 120 triangles.
void GlesRenderer::DrawElements(GLsizei count, GLsizei instances, GLsizei first) {
    const void* offset = BufferOffset(static_cast<std::size_t>(first) * sizeof(uint32_t));
    if (instances == 1)
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, offset);
    else
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, offset, instances);
    ++stats_.draw_calls;
    stats_.triangles += count / 3 * instances;
}

// A missing texture, or one the cache cannot provide, is replaced by the cache's white one, so the
// sampler still has something to read. The chosen unit stays active afterwards.
void GlesRenderer::BindTexture(GLint unit, const Texture* t, bool* flip_v) {
    glActiveTexture(GL_TEXTURE0 + unit);
    const GpuTexture* g = t ? cache_->Get(*t) : nullptr;
    glBindTexture(GL_TEXTURE_2D, g ? g->texture : cache_->white());
    // Render targets are drawn bottom row first; textures from pixels top row first.
    if (flip_v)
        *flip_v = g && g->render_target;
}

// --- Frame -----------------------------------------------------------------------------

void GlesRenderer::Render() {
    window_.MakeContextCurrent();
    stats_ = {};
    // The clean-up runs once every 120 frames, so its walk over cached objects is not paid each
    // frame.
    if (++frame_ % 120 == 0) {
        cache_->Sweep();
        ForgetFlares(false);
    }
    UpdateStatics();
    Output window_out{0, window_.drawable_width(), window_.drawable_height()};
    bool drew_window = false;
    // The sorted order matters between cameras: one that shows another's target texture sees this
    // frame's picture only if the other comes earlier.
    for (Camera* cam : scene_->SortedCameras()) {
        if (cam->target_texture) {
            RenderCamera(*cam);
        } else {
            RenderCameraTo(*cam, window_out);
            drew_window = true;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // With no camera on the window, the back buffer would otherwise show undefined or old contents
    // behind the UI.
    if (!drew_window) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, window_out.width, window_out.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    DrawUi(ui_lists_, window_out, {1, 1});
    FinishUiFrame();
    stats_.static_batches = static_cast<int>(statics_->draw_batches().size());
    CheckGlError("frame");
    window_.SwapBuffers();
}

// Renders one camera outside the normal frame, to its texture or the window. It neither refreshes
// the static batches nor draws the UI nor swaps, so static geometry appears as of the last Render
// or Capture.
void GlesRenderer::RenderCamera(Camera& camera) {
    window_.MakeContextCurrent();
    if (!scene_)
        return;
    if (!camera.target_texture) {
        RenderCameraTo(camera, {0, window_.drawable_width(), window_.drawable_height()});
        return;
    }
    const GpuTexture* g = cache_->Get(*camera.target_texture);
    // Without a framebuffer for the texture there is nowhere to draw, and the camera is skipped.
    if (!g || !g->fbo)
        return;
    RenderCameraTo(camera, {g->fbo, g->width, g->height});
}

// Copies a rectangle of a render target into dest, with x and y counted from the top left. The
// rectangle must be non-empty and lie wholly inside the source, else it returns false and leaves
// dest alone. glReadPixels waits for the GPU, so this is costly within a frame.
bool GlesRenderer::ReadPixels(const Texture& source, int x, int y, int w, int h, Texture& dest) {
    window_.MakeContextCurrent();
    if (!source.is_render_target || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > source.width() ||
        y + h > source.height())
        return false;
    const GpuTexture* g = cache_->Get(source);
    if (!g || !g->fbo)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    // Turns the top-based y into GL's bottom-based one: in a target 100 high, 20 rows from y = 10
    // start at 100 - 10 - 20 = 70.
    glReadPixels(x, source.height() - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL reads bottom row first; textures hold the top row first.
    std::vector<uint8_t> flipped(rows.size());
    size_t stride = static_cast<size_t>(w) * 4;
    for (int r = 0; r < h; ++r)
        std::memcpy(&flipped[static_cast<size_t>(r) * stride],
                    &rows[static_cast<size_t>(h - 1 - r) * stride], stride);
    // Blending leaves varying alpha in a target, so each pixel is made opaque; index 3 is the
    // first alpha byte.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    // The rows are now top first, so dest must not be taken for a render target, or BindTexture
    // would report it as flipped.
    dest.is_render_target = false;
    if (dest.width() != w || dest.height() != h)
        dest.Resize(w, h);
    dest.SetPixels(std::move(flipped));
    return !CheckGlError("ReadPixels");
}

// Renders the window's cameras and the UI into an off-screen target of any size and returns a
// copy, or null on failure. A width or height of zero or less selects the window's size.
std::shared_ptr<Texture> GlesRenderer::Capture(int width, int height) {
    window_.MakeContextCurrent();
    if (width <= 0 || height <= 0) {
        width = window_.drawable_width();
        height = window_.drawable_height();
    }
    // The target is kept between captures and replaced only when the size changes.
    if (!capture_target_ || capture_target_->width() != width ||
        capture_target_->height() != height)
        capture_target_ = MakeRenderTexture(width, height, 24);
    const GpuTexture* g = cache_->Get(*capture_target_);
    if (!g || !g->fbo)
        return nullptr;
    // A capture can come between frames, after the scene has changed, so the batches are brought
    // up to date here too.
    UpdateStatics();
    Output out{g->fbo, width, height};
    glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* cam : scene_->SortedCameras())
        if (!cam->target_texture)
            RenderCameraTo(*cam, out);
    Vec2 screen = screen_size();
    // The UI is laid out in window pixels: a capture 1920 wide of a window 960 wide gets a scale
    // of 2.
    DrawUi(ui_lists_, out,
           {screen.x > 0 ? width / screen.x : 1, screen.y > 0 ? height / screen.y : 1});
    auto image = std::make_shared<Texture>();
    if (!ReadPixels(*capture_target_, 0, 0, width, height, *image))
        return nullptr;
    return image;
}

// With batching off the batches are emptied, and static meshes pass through CollectVisible and
// DrawShadowMap like moving ones. Both skip static meshes while batching is on, so a mesh is not
// drawn twice.
void GlesRenderer::UpdateStatics() {
    if (!batching) {
        statics_->Clear();
        return;
    }
    std::vector<MeshRenderer*> statics;
    for (MeshRenderer* r : scene_->mesh_renderers.items())
        if (r->is_static)
            statics.push_back(r);
    statics_->Update(statics, scene_->static_generation());
}

// --- One camera ------------------------------------------------------------------------

void GlesRenderer::RenderCameraTo(Camera& camera, const Output& out) {
    Pass pass;
    pass.camera = &camera;
    pass.view = camera.MakeView({static_cast<float>(out.width), static_cast<float>(out.height)});
    int vx = static_cast<int>(std::lround(camera.viewport_x * out.width));
    int vw = std::max(1, static_cast<int>(std::lround(camera.viewport_w * out.width)));
    int vh = std::max(1, static_cast<int>(std::lround(camera.viewport_h * out.height)));
    // The camera's rectangle is given from the top, GL's from the bottom. With a height of 1080,
    // viewport_y 0 and viewport_h 0.5, vh is 540 and vy is 1080 - 0 - 540 = 540: the upper half.
    int vy = out.height - static_cast<int>(std::lround(camera.viewport_y * out.height)) - vh;
    ++stats_.cameras;

    pass.light = SetUpLighting(pass.view, camera.culling_mask);
    // The shadow map comes before the camera's target is bound, because it switches framebuffer,
    // viewport, scissor and write masks for itself.
    if (pass.light.shadows)
        DrawShadowMap(pass.light, camera.culling_mask);
    CollectVisible(pass);

    bool post = WantsPost(camera);
    if (post) {
        // With image effects the scene is drawn at the origin of a target just the size of the
        // camera's rectangle; PostProcess then places it at vx, vy in the output.
        scene_target_.Ensure(vw, vh, true);
        glBindFramebuffer(GL_FRAMEBUFFER, scene_target_.fbo);
        glViewport(0, 0, vw, vh);
        glDisable(GL_SCISSOR_TEST);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
        glViewport(vx, vy, vw, vh);
        // glClear ignores the viewport but obeys the scissor box, so this keeps one camera from
        // wiping another's part of the output.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
    }
    // Clears also obey the write masks, so both must be on before the switch below.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (camera.clear) {
        case CameraClear::kSky:
            glClear(GL_DEPTH_BUFFER_BIT);  // the sky fills what opaque geometry leaves
            break;
        case CameraClear::kSolidColor:
            glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::kDepthOnly:
            // The off-screen target still holds colours from an earlier use, and they are not the
            // output's picture, so here the colour has to be cleared as well.
            if (post) {
                glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::kNothing:
            break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // The order carries meaning: opaque geometry lays down the depth, the sky fills what is left,
    // decals need the opaque surfaces, and the blended layers mix with the colours already there.
    DrawOpaque(pass);
    if (camera.clear == CameraClear::kSky)
        DrawSky(pass);
    DrawDecals(pass);
    DrawWorldUi(pass);
    DrawBlended(pass);
    DrawSprites(pass);
    DrawFlares(pass, post ? Output{scene_target_.fbo, vw, vh} : out);
    if (post)
        PostProcess(camera, pass.view, out, vx, vy, vw, vh);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

GlesRenderer::Lighting GlesRenderer::SetUpLighting(const CameraView& view, LayerMask mask) {
    (void)mask;
    Lighting l;
    // Starting below zero lets a sun of intensity 0 still be chosen. The brightest directional
    // light wins, and on a tie the first in the list.
    float best = -1;
    for (const Light* light : scene_->lights.items()) {
        if (light->type != LightType::kDirectional || !light->is_active_and_enabled())
            continue;
        if (light->intensity > best) {
            best = light->intensity;
            l.sun = light;
        }
    }
    if (!l.sun)
        return l;
    Vec3 forward = l.sun->transform().forward();
    l.sun_dir = -forward;
    l.sun_color = l.sun->color * l.sun->intensity;
    const QualityPreset& q = quality();
    if (!l.sun->cast_shadows || q.shadow_map_size <= 0 || q.shadow_distance <= 0)
        return l;
    l.shadows = true;
    // A light-space box around the first stretch of the view, snapped to texels so shadows do
    // not crawl as the camera moves.
    float reach = std::min(q.shadow_distance, view.far_clip);
    // With a reach of 100 the box extends 60 to each side of a point 50 ahead of the eye, so it
    // takes in a little behind the camera as well.
    float radius = reach * 0.6f;
    Vec3 centre = view.position + view.forward * (reach * 0.5f);
    // A look rotation needs an up vector that is not parallel to its direction, so a sun almost
    // straight overhead uses the forward axis instead.
    Quat rot =
        Quat::LookRotation(forward, std::fabs(forward.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    Mat4 light_view = Mat4::TRS(Vec3::Zero(), rot, Vec3::One()).Inverse();
    Vec3 c = light_view.MultiplyPoint(centre);
    // One shadow texel in world units: a radius of 60 on a 2048 map gives 120 / 2048, about 0.059.
    // The size depends on the reach and not on the camera's position, so whole-texel steps keep
    // the map's grid fixed in the world.
    float texel = radius * 2 / q.shadow_map_size;
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float depth_reach = 400;  // casters far up-sun still shade the box
    // Depth runs from 400 before the centre, towards the sun, to radius + 50 behind it.
    Mat4 proj = Mat4::Orthographic(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                   c.z - depth_reach, c.z + radius + 50);
    l.light_vp = proj * light_view;
    l.shadow_box = Frustum::FromMatrix(l.light_vp);
    return l;
}

// Fills the shadow map with depth as seen from the sun: first the static batches, then the other
// casters. It leaves its own framebuffer and viewport bound, so the caller has to set its target
// afterwards.
void GlesRenderer::DrawShadowMap(const Lighting& light, LayerMask mask) {
    int size = quality().shadow_map_size;
    // The texture and framebuffer are kept from frame to frame and rebuilt only when the quality
    // setting changes the size.
    if (size != shadow_size_) {
        if (shadow_tex_)
            glDeleteTextures(1, &shadow_tex_);
        if (shadow_fbo_)
            glDeleteFramebuffers(1, &shadow_fbo_);
        shadow_tex_ = NewTexture(GL_DEPTH_COMPONENT24, size, size, GL_DEPTH_COMPONENT,
                                 GL_UNSIGNED_INT, GL_LINEAR, true);
        glGenFramebuffers(1, &shadow_fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
        shadow_size_ = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both sides of a surface cast, so thin or open meshes do not let light through, and mirrored
    // models need no special care.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the sun, so that a lit surface does not shadow itself
    // through rounding.
    glPolygonOffset(1.5f, 3.0f);
    const Frustum& frustum = light.shadow_box;
    if (batching) {
        ShaderProgram& p = depth_[1];
        p.Use();
        p.Set("u_view_proj", light.light_vp);
        p.Set("u_cull_distance", 0.0f);
        for (const StaticBatch& b : statics_->shadow_batches()) {
            if (!InMask(mask, b.layer) || !frustum.Intersects(b.bounds))
                continue;
            glBindVertexArray(b.gpu.vao);
            DrawElements(b.gpu.index_count);
        }
    }
    std::vector<DrawItem> casters;
    for (const MeshRenderer* r : scene_->mesh_renderers.items()) {
        if ((batching && r->is_static) || !r->cast_shadows || !r->mesh)
            continue;
        // Blended materials cast nothing here, as the depth map knows only solid or empty.
        if (!InMask(mask, r->game_object().layer) || (r->material && r->material->blended()))
            continue;
        const GpuMesh* g = cache_->Get(*r->mesh);
        if (!g)
            continue;
        Mat4 model = r->transform().LocalToWorld();
        Bounds b = r->mesh->bounds().Transformed(model);
        // The test is against the sun's box, not the camera's view: an object behind the camera
        // can still throw its shadow into the picture.
        if (!frustum.Intersects(b))
            continue;
        // The material is left null because a depth-only draw does not use it.
        casters.push_back({r, *g, nullptr, model, b, 0, model.Mirrors()});
    }
    ShaderProgram& p = depth_[0];
    p.Use();
    p.Set("u_view_proj", light.light_vp);
    p.Set("u_cull_distance", 0.0f);
    DrawItems(casters, nullptr, batching);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Sorts the renderers this camera can see into pass.opaque and pass.blended. The tests are ordered
// so that the mesh cache is asked last, and meshes that are culled are not requested from it.
void GlesRenderer::CollectVisible(Pass& pass) {
    const Camera& cam = *pass.camera;
    for (const MeshRenderer* r : scene_->mesh_renderers.items()) {
        if ((batching && r->is_static) || !r->mesh)
            continue;
        int layer = r->game_object().layer;
        if (!InMask(cam.culling_mask, layer))
            continue;
        Mat4 model = r->transform().LocalToWorld();
        Bounds b = r->mesh->bounds().Transformed(model);
        if (!pass.view.frustum.Intersects(b))
            continue;
        // Measured to the centre of the bounds. The value is used twice: against the layer's cull
        // distance here, and as the sorting key in DrawBlended.
        float d = Distance(b.Center(), pass.view.position);
        if (d > cam.CullDistance(layer))
            continue;
        const GpuMesh* g = cache_->Get(*r->mesh);
        if (!g)
            continue;
        DrawItem item{r, *g, r->material.get(), model, b, d, model.Mirrors()};
        (r->material && r->material->blended() ? pass.blended : pass.opaque).push_back(item);
    }
    stats_.visible_renderers += static_cast<int>(pass.opaque.size() + pass.blended.size());
}

void GlesRenderer::DrawSky(const Pass& pass) {
    const RenderSettings& s = settings;
    // Drawn at the far plane after opaque geometry, so covered pixels never run its shader.
    glEnable(GL_DEPTH_TEST);
    // The cleared depth is the far plane itself, so GL_LESS would reject the sky everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_.Use();
    // Rotation only, so the sky stays put as the camera moves.
    Mat4 view = pass.view.view;
    // These three elements hold the view matrix's translation. With them zeroed, the inverse turns
    // a picture position into a pure direction.
    view.m[12] = view.m[13] = view.m[14] = 0;
    sky_.Set("u_inv_view_proj", (pass.view.projection * view).Inverse());
    sky_.SetRgb("u_top", s.sky_top);
    sky_.SetRgb("u_horizon", s.sky_horizon);
    sky_.SetRgb("u_ground", s.sky_ground);
    sky_.Set("u_sun_dir", pass.light.sun_dir);
    sky_.SetRgb("u_sun_color", pass.light.sun_color);
    // Without a sun the disc's size is zero, so none is drawn at the default direction.
    sky_.Set("u_sun_disc", pass.light.sun ? s.sun_disc : 0.0f);
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
    glDepthMask(GL_TRUE);
}

// Starts a new serial, which makes UseLit send the pass-wide uniforms again to each program at its
// first use, and picks the pass's point lights. It must run before LightsReach or UseMaterial are
// called for the pass.
void GlesRenderer::BeginLitPass(Pass& pass) {
    pass.serial = ++pass_serial_;
    glActiveTexture(GL_TEXTURE0 + kUnitShadow);
    glBindTexture(GL_TEXTURE_2D, pass.light.shadows ? shadow_tex_ : dummy_shadow_);
    // The point lights nearest the camera.
    std::vector<std::pair<float, const Light*>> points;
    for (const Light* l : scene_->lights.items())
        if (l->type == LightType::kPoint && l->is_active_and_enabled() && l->intensity > 0)
            points.push_back(
                {Distance(l->transform().position(), pass.view.position) - l->range, l});
    // The key is the distance to the edge of a light's reach, not to its centre: a light 30 away
    // with range 25 scores 5 and goes before one 20 away with range 5, which scores 15.
    std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
    PointLights& out = pass.points;
    out = {};
    // The arrays have room for four lights; the rest are dropped for this pass.
    out.count = std::min<int>(4, static_cast<int>(points.size()));
    for (int i = 0; i < out.count; ++i) {
        const Light* l = points[static_cast<size_t>(i)].second;
        Vec3 p = l->transform().position();
        float* pos = &out.position[static_cast<size_t>(i) * 4];
        // The range travels in the fourth component, where LightsReach reads it too. The minimum
        // keeps it above zero.
        pos[0] = p.x, pos[1] = p.y, pos[2] = p.z, pos[3] = std::max(0.01f, l->range);
        float* col = &out.color[static_cast<size_t>(i) * 3];
        col[0] = l->color.r * l->intensity, col[1] = l->color.g * l->intensity,
        col[2] = l->color.b * l->intensity;
    }
}

bool GlesRenderer::BuildLit(int variant) {
    using namespace shaders;
    if (lit_[variant].id())
        return true;
    // A failed variant is remembered, so its compile is not tried again at each draw.
    if (lit_failed_[variant])
        return false;
    bool ok = lit_[variant].Build("lit", WithVariant(kMeshVertex, variant, "LIT_PROGRAM"),
                                  WithVariant(kLitFragment, variant, "LIT_PROGRAM"));
    lit_failed_[variant] = !ok;
    return ok;
}

ShaderProgram& GlesRenderer::UseLit(int variant, const Pass& pass) {
    ShaderProgram& p = lit_[variant];
    BuildLit(variant);
    p.Use();
    // A program keeps its uniforms when another is in use, so the values that hold for the whole
    // pass are sent once per program and pass. What varies by material or batch is set by the
    // callers.
    if (lit_serial_[variant] == pass.serial)
        return p;
    lit_serial_[variant] = pass.serial;
    const RenderSettings& s = settings;
    p.Set("u_view_proj", pass.view.view_projection);
    p.Set("u_camera_pos", pass.view.position);
    p.Set("u_cull_distance", 0.0f);
    if (variant & shaders::kTextured)
        p.Set("u_tex", static_cast<int>(kUnitMain));
    // Unlit programs receive neither lights nor fog.
    if (variant & shaders::kUnlit)
        return p;
    p.SetRgb("u_ambient", s.ambient);
    p.Set("u_sun_dir", pass.light.sun_dir);
    p.SetRgb("u_sun_color", pass.light.sun_color);
    p.Set("u_camera_forward", pass.view.forward);
    // Fog as a scale and offset of the view depth: linear fog's amount, or the exponent's root
    // (none: both 0).
    Vec2 fog{0, 0};
    if (s.fog == FogMode::kExponential) {
        fog.x = s.fog_density;
    } else if (s.fog == FogMode::kLinear) {
        // With fog from 50 to 250, x is 0.005 and y is -0.25, so a depth of 150 gives 0.75 - 0.25
        // = 0.5. The minimum span avoids dividing by zero when start and end meet.
        fog.x = 1.0f / std::max(s.fog_end - s.fog_start, 1e-3f);
        fog.y = -s.fog_start * fog.x;
    }
    p.Set("u_fog", fog);
    p.SetRgb("u_fog_color", s.fog_color);
    if (variant & shaders::kPointLights) {
        glUniform4fv(p.Location("u_point_pos[0]"), 4, pass.points.position);
        glUniform3fv(p.Location("u_point_color[0]"), 4, pass.points.color);
        p.Set("u_point_count", pass.points.count);
    }
    if (variant & shaders::kShadowed) {
        // From clip space (−1 … 1) to the shadow map's texture space (0 … 1).
        Mat4 to_texture = Mat4::Identity();
        // Halving and then adding one half maps -1 to 0 and 1 to 1 on all three axes, depth
        // included.
        to_texture.m[0] = to_texture.m[5] = to_texture.m[10] = 0.5f;
        to_texture.m[12] = to_texture.m[13] = to_texture.m[14] = 0.5f;
        p.Set("u_light_vp", to_texture * pass.light.light_vp);
        p.Set("u_shadow_map", static_cast<int>(kUnitShadow));
    }
    return p;
}

// Chooses the lit program variant from the geometry bits, the material and the settings, then
// sends the material's uniforms and sets face culling. Blending is separate, in ApplyBlend. A null
// material means the default one.
ShaderProgram& GlesRenderer::UseMaterial(const Material* m, const Pass& pass, int geometry) {
    if (!m)
        m = &default_material_;
    int variant = geometry;
    const bool textured = m->texture != nullptr;
    if (textured)
        variant |= shaders::kTextured;
    if (!m->lit) {
        // Light bits make no difference to an unlit material; clearing them avoids building
        // several programs that would look the same.
        variant = (variant & ~(shaders::kPointLights | shaders::kShadowed)) | shaders::kUnlit;
    } else {
        if (!m->receive_shadows)
            variant &= ~shaders::kShadowed;
        // Per-pixel lights are worth asking for only where a point light reaches the object at
        // all.
        if ((variant & shaders::kPointLights) && quality().pixel_lights)
            variant |= shaders::kPixelLights;
        if (settings.fog == FogMode::kExponential)
            variant |= shaders::kExpFog;
    }
    ShaderProgram& p = UseLit(variant, pass);
    p.Set("u_color", m->color);
    p.SetRgb("u_emission", m->emission);
    p.Set("u_two_sided", m->double_sided ? 1 : 0);
    if (textured) {
        bool flip = false;
        BindTexture(kUnitMain, m->texture.get(), &flip);
        // A render target's rows run bottom first: flip v within the scale and offset.
        Vec4 st{m->texture_scale.x, m->texture_scale.y, m->texture_offset.x, m->texture_offset.y};
        // From v * y + w, the flipped value 1 - (v * y + w) is v * -y + (1 - w). With scale 1 and
        // offset 0, v = 0.25 becomes 0.75.
        if (flip)
            st = {st.x, -st.y, st.z, 1 - st.w};
        p.Set("u_uv_st", st);
    }
    if (m->double_sided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    return p;
}

// Blended surfaces do not write depth, so what lies behind them can still be drawn later. A null
// or opaque material turns blending off and depth writes back on.
void GlesRenderer::ApplyBlend(const Material* m) {
    if (!m || !m->blended()) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        return;
    }
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    if (m->blend == BlendMode::kAdditive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Gives only the light bits that can matter for these bounds, so objects out of reach use a
// cheaper program.
int GlesRenderer::LightsReach(const Pass& pass, const Bounds& bounds) const {
    // Outside the shadow map's box nothing is shadowed: the cheaper program looks the same.
    int bits =
        pass.light.shadows && pass.light.shadow_box.Intersects(bounds) ? shaders::kShadowed : 0;
    for (int i = 0; i < pass.points.count; ++i) {
        const float* p = &pass.points.position[static_cast<size_t>(i) * 4];
        // One light in reach is enough, since the program takes the whole set of the pass.
        if (bounds.DistanceTo({p[0], p[1], p[2]}) < p[3])
            return bits | shaders::kPointLights;
    }
    return bits;
}

// Draws items sorted into runs of one mesh and material: instanced when asked, else one call each.
void GlesRenderer::DrawItems(std::vector<DrawItem>& items, const Pass* lit, bool instanced) {
    if (items.empty())
        return;
    auto geometry = [lit, this](const DrawItem& it) {
        int bits = it.gpu.vertex_colors ? shaders::kVertexColor : 0;
        return lit ? bits | LightsReach(*lit, it.bounds) : bits;
    };
    const Material* bound = nullptr;
    // No real set of bits equals -1, so the first item is bound even if its material is null,
    // which would otherwise match the initial value.
    int bound_geometry = -1;
    auto bind = [&](const DrawItem& it) {
        // In a depth pass there is no material to bind; the caller has already chosen the program.
        if (!lit || (it.material == bound && geometry(it) == bound_geometry))
            return;
        UseMaterial(it.material, *lit, geometry(it));
        bound = it.material;
        bound_geometry = geometry(it);
    };
    if (!instanced) {
        GLuint vao_mesh = 0;
        for (const DrawItem& it : items) {
            bind(it);
            DrawSingle(it, vao_mesh);
        }
        SetMirroredWinding(false);
        return;
    }
    // The sort only brings equal items together; the pointer order has no meaning. The light bits
    // are not part of the key, so a run can still break where they change.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.gpu.vao != b.gpu.vao)
            return a.gpu.vao < b.gpu.vao;
        if (a.material != b.material)
            return a.material < b.material;
        return a.mirrored < b.mirrored;
    });
    // All matrices go up in one upload, 16 floats or 64 bytes each, in the sorted order, so that a
    // run of items is also a run in the buffer.
    instance_data_.resize(items.size() * 16);
    for (size_t i = 0; i < items.size(); ++i)
        std::memcpy(&instance_data_[i * 16], items[i].model.m, 64);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_data_.size() * sizeof(float)),
                 instance_data_.data(), GL_STREAM_DRAW);
    for (size_t start = 0; start < items.size();) {
        size_t end = start + 1;
        // Items join a run only if a single draw call can serve them all: same mesh and winding,
        // and in a lit pass the same material and program bits.
        while (end < items.size() && items[end].gpu.vao == items[start].gpu.vao &&
               items[end].mirrored == items[start].mirrored &&
               (!lit || (items[end].material == items[start].material &&
                         geometry(items[end]) == geometry(items[start]))))
            ++end;
        const DrawItem& it = items[start];
        bind(it);
        SetMirroredWinding(it.mirrored);
        glBindVertexArray(it.gpu.vao);
        // Attribute pointers take the buffer bound at the time they are set, so the instance
        // buffer has to be bound here. The offset picks the run's first matrix: a run starting at
        // item 5 reads from byte 320.
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
        SetInstanceAttributes(static_cast<GLintptr>(start * 64));
        DrawElements(it.gpu.index_count, static_cast<GLsizei>(end - start));
        start = end;
    }
    SetMirroredWinding(false);
}

// A mirrored model turns its triangles' winding round, so front and back have to be swapped for
// culling. The last state is remembered to save GL calls, which holds only while the winding is
// changed through this method. Callers set it back to false after their draws.
void GlesRenderer::SetMirroredWinding(bool mirrored) {
    if (mirrored == mirrored_winding_)
        return;
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    mirrored_winding_ = mirrored;
}

// Draws one merged block. A palette batch carries several materials' colours as uniform arrays, so
// they share one draw. Single-sided batches skip index ranges that face away from the eye. The
// normal winding must be in force.
void GlesRenderer::DrawStaticBatch(const StaticBatch& b, const Pass& pass) {
    const Camera& cam = *pass.camera;
    int geometry = shaders::kStaticGeometry | (b.gpu.vertex_colors ? shaders::kVertexColor : 0) |
                   (b.palette.empty() ? 0 : shaders::kPalette) | LightsReach(pass, b.bounds);
    ShaderProgram& p = UseMaterial(b.material.get(), pass, geometry);
    if (!b.palette.empty()) {
        static_assert(kPaletteSize == 32, "the lit program's palette arrays hold 32");
        float colors[kPaletteSize * 4], emissions[kPaletteSize * 3];
        // The batch's palette must not hold more than kPaletteSize entries, the size of the arrays
        // above.
        int n = static_cast<int>(b.palette.size());
        for (int i = 0; i < n; ++i) {
            const Material* m = b.palette[static_cast<size_t>(i)].get();
            if (!m)
                m = &default_material_;
            const Color c = m->color, e = m->emission;
            float* col = &colors[static_cast<size_t>(i) * 4];
            col[0] = c.r, col[1] = c.g, col[2] = c.b, col[3] = c.a;
            float* em = &emissions[static_cast<size_t>(i) * 3];
            em[0] = e.r, em[1] = e.g, em[2] = e.b;
        }
        glUniform4fv(p.Location("u_palette_color[0]"), n, colors);
        glUniform3fv(p.Location("u_palette_emission[0]"), n, emissions);
    }
    // Only a layer with a cull distance of its own passes one on; 0 is what the draws without one
    // use. It is set for each batch, since the program keeps the last batch's value.
    p.Set("u_cull_distance",
          cam.layer_cull_distances[b.layer] > 0 ? cam.CullDistance(b.layer) : 0.0f);
    glBindVertexArray(b.gpu.vao);
    if (b.material && b.material->double_sided) {
        DrawElements(b.gpu.index_count);
        return;
    }
    // An orthographic view looks the same way from everywhere: its eye sits far behind it.
    Vec3 eye =
        cam.orthographic ? pass.view.position - pass.view.forward * 1e4f : pass.view.position;
    IndexRanges parts = FacingRanges(b, eye);
    for (int i = 0; i < parts.size; ++i)
        DrawElements(parts.ranges[i].count, 1, parts.ranges[i].first);
}

// Called once for opaque and once for blended batches. The list of seen batches is a member only
// to reuse its memory; its pointers are valid just for this call, as an update may rebuild the
// batches.
void GlesRenderer::DrawStaticBatches(const Pass& pass, bool blended) {
    if (!batching)
        return;
    const Camera& cam = *pass.camera;
    std::vector<std::pair<float, const StaticBatch*>>& seen = seen_batches_;
    seen.clear();
    for (const StaticBatch& b : statics_->draw_batches()) {
        if ((b.material && b.material->blended()) != blended)
            continue;
        if (!InMask(cam.culling_mask, b.layer) || !pass.view.frustum.Intersects(b.bounds))
            continue;
        // Measured to the nearest point of the bounds, not the centre: a block can be large, and
        // its centre may be far off while its edge is close.
        float d = b.bounds.DistanceTo(pass.view.position);
        if (d > cam.CullDistance(b.layer))
            continue;
        seen.push_back({d, &b});
    }
    // Opaque blocks nearest first: the depth test then spares the shading of what they hide.
    if (!blended)
        std::stable_sort(seen.begin(), seen.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, b] : seen) {
        // Opaque batches rely on the state DrawOpaque has set, while blended ones may differ from
        // each other and set it each time.
        if (blended)
            ApplyBlend(b->material.get());
        DrawStaticBatch(*b, pass);
    }
}

void GlesRenderer::DrawOpaque(Pass& pass) {
    BeginLitPass(pass);
    ApplyBlend(nullptr);
    // Moving objects first: the bike fills much of a riding view and hides the road behind it.
    DrawItems(pass.opaque, &pass, batching);
    DrawStaticBatches(pass, false);
}

// bound_vao carries the last bound vertex array from call to call. Start it at 0 for a new loop,
// since other draws may have bound something else in between.
void GlesRenderer::DrawSingle(const DrawItem& it, GLuint& bound_vao) {
    if (it.gpu.vao != bound_vao) {
        glBindVertexArray(it.gpu.vao);
        bound_vao = it.gpu.vao;
    }
    SetMirroredWinding(it.mirrored);
    SetConstantModel(it.model.m);
    DrawElements(it.gpu.index_count);
}

// Static blended batches come first, then the single items sorted by distance; the two groups are
// not sorted against each other. The items are drawn one by one, because grouping them for
// instancing would break that order.
void GlesRenderer::DrawBlended(Pass& pass) {
    BeginLitPass(pass);
    DrawStaticBatches(pass, true);
    // Farthest first so nearer glass covers farther glass.
    std::sort(pass.blended.begin(), pass.blended.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    GLuint vao_mesh = 0;
    for (const DrawItem& it : pass.blended) {
        UseMaterial(
            it.material, pass,
            (it.gpu.vertex_colors ? shaders::kVertexColor : 0) | LightsReach(pass, it.bounds));
        ApplyBlend(it.material);
        DrawSingle(it, vao_mesh);
    }
    SetMirroredWinding(false);
    // Turns depth writes back on and blending off for the passes that follow.
    ApplyBlend(nullptr);
}

}  // namespace engine::gles
