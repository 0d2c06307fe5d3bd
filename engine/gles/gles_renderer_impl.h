#pragma once
// Backend-private: the OpenGL ES 3.0 renderer's class, split over gles_renderer.cpp (frame,
// cameras, meshes, shadows), gles_effects.cpp (sprites, lines, particles, flares, UI, decals) and
// gles_post.cpp (image effects).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/gles/gl.h"
#include "engine/gles/gpu_cache.h"
#include "engine/gles/shader_program.h"
#include "engine/gles/shaders.h"
#include "engine/gles/static_batches.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace engine {
class LensFlare;
class Light;
class MeshRenderer;
class Window;
class World;
class RenderScene;
}  // namespace engine

namespace engine::gles {

/// Where a camera's picture goes: a framebuffer and its size in pixels.
struct Output {
    GLuint fbo = 0;
    int width = 0, height = 0;
};

/// Colour (and optionally depth) texture with its framebuffer, for image effects.
struct ColorTarget {
    GLuint texture = 0, depth = 0, fbo = 0;
    int width = 0, height = 0;
    void Ensure(int w, int h, bool with_depth);
    void Free();
};

/// Vertex of the sprite program (lines, trails, particles, flares).
struct SpriteVertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
};

class GlesRenderer final : public Renderer {
public:
    GlesRenderer(World& world, Window& window);
    /// Draws with a context of its own (an off-screen one), kept until the renderer goes.
    GlesRenderer(World& world, std::unique_ptr<Window> owned);
    ~GlesRenderer() override;
    /// Builds the programs and buffers; false when something failed (logged).
    bool Init();

    void Render() override;
    Vec2 screen_size() const override;
    void RenderCamera(Camera& camera) override;
    bool ReadPixels(const Texture& source, int x, int y, int w, int h, Texture& dest) override;
    std::shared_ptr<Texture> Capture(int width, int height) override;

private:
    struct DrawItem {
        const MeshRenderer* renderer;
        GpuMesh gpu;  // a copy: the cache's storage moves as it grows
        const Material* material;
        Mat4 model;
        Bounds bounds;
        float distance;
        bool mirrored;
    };
    struct Lighting {
        const Light* sun = nullptr;
        Vec3 sun_dir{0, 1, 0};
        Color sun_color = Color::Black();
        bool shadows = false;
        Mat4 light_vp;
        Frustum shadow_box;  // what the shadow map covers
    };
    struct PointLights {
        float position[16] = {};  // xyz, range
        float color[12] = {};
        int count = 0;
    };
    struct Pass {
        const Camera* camera;
        CameraView view;
        Lighting light;
        std::vector<DrawItem> opaque, blended;
        uint64_t serial = 0;  // which lit programs already hold this pass's uniforms
        PointLights points;
    };

    // gles_renderer.cpp
    void RenderCameraTo(Camera& camera, const Output& out);
    void UpdateStatics();
    void CollectVisible(Pass& pass);
    Lighting SetUpLighting(const CameraView& view, LayerMask mask);
    void DrawShadowMap(const Lighting& light, LayerMask mask);
    void DrawSky(const Pass& pass);
    void BeginLitPass(Pass& pass);
    /// Builds the lit variant on first use; false (logged once) when it does not build.
    bool BuildLit(int variant);
    ShaderProgram& UseLit(int variant, const Pass& pass);
    /// kShadowed when `bounds` may be in the sun's shadow map, kPointLights when one of the
    /// pass's point lights reaches into them.
    int LightsReach(const Pass& pass, const Bounds& bounds) const;
    /// Picks and binds the lit variant for `m` on geometry described by `geometry` bits.
    ShaderProgram& UseMaterial(const Material* m, const Pass& pass, int geometry);
    void DrawOpaque(Pass& pass);
    void DrawBlended(Pass& pass);
    /// The merged batches the camera sees, opaque or blended ones.
    void DrawStaticBatches(const Pass& pass, bool blended);
    /// Draws a static batch with the material bound: only the parts that may face the camera.
    void DrawStaticBatch(const StaticBatch& b, const Pass& pass);
    /// With `lit` null the bound program draws and no material is applied (shadow casters).
    void DrawItems(std::vector<DrawItem>& items, const Pass* lit, bool instanced);
    void ApplyBlend(const Material* m);
    /// Mirrored objects wind their triangles the other way round.
    void SetMirroredWinding(bool mirrored);
    void DrawElements(GLsizei count, GLsizei instances = 1, GLsizei first = 0);
    /// Draws one item with its own model matrix; `bound_vao` is the vertex array last bound.
    void DrawSingle(const DrawItem& it, GLuint& bound_vao);
    void BindTexture(GLint unit, const Texture* t, bool* flip_v = nullptr);

    // gles_effects.cpp
    void DrawDecals(Pass& pass);
    void DrawSprites(const Pass& pass);
    void DrawFlares(const Pass& pass, const Output& out);
    /// How much of the flare's light the camera sees, 0 … 1, eased from occlusion queries.
    float FlareVisibility(const Camera& camera, const LensFlare& flare, Vec3 ndc);
    /// Frees the queries of flares or cameras not drawn for a while (all of them when `all`).
    void ForgetFlares(bool all);
    void DrawUi(const std::vector<DrawList2D>& lists, const Output& out, Vec2 scale);
    void DrawWorldUi(const Pass& pass);
    void DrawUiList(const DrawList2D& list, const Output& out, Vec2 scale, bool clip);
    void FlushSprites(std::vector<SpriteVertex>& verts, const Material* m, int default_mode,
                      BlendMode default_blend);

    // gles_post.cpp
    bool WantsPost(const Camera& camera) const;
    void PostProcess(const Camera& camera, const CameraView& view, const Output& out, int vx,
                     int vy, int vw, int vh);
    void FullscreenPass();

    World& world_;
    std::unique_ptr<Window> owned_window_;  // declared first: its context outlives the GL objects
    Window& window_;
    std::shared_ptr<void> context_keeper_;
    RenderScene* scene_ = nullptr;
    std::unique_ptr<GpuCache> cache_;
    std::unique_ptr<StaticBatches> statics_;
    // Mesh programs by variant bits; decal and depth ones only differ in kStaticGeometry.
    ShaderProgram lit_[shaders::kMeshVariants], decal_[2], depth_[2];
    uint64_t lit_serial_[shaders::kMeshVariants] = {};
    bool lit_failed_[shaders::kMeshVariants] = {};
    uint64_t pass_serial_ = 0;
    ShaderProgram sky_, downsample_, blur_, composite_, sprite_;
    GLuint empty_vao_ = 0, instance_vbo_ = 0;
    GLuint sprite_vao_ = 0, sprite_vbo_ = 0;
    GLuint ui_vao_ = 0, ui_vbo_ = 0, ui_ibo_ = 0;
    GLuint shadow_tex_ = 0, shadow_fbo_ = 0, dummy_shadow_ = 0;
    int shadow_size_ = 0;
    ColorTarget scene_target_, effect_a_, effect_b_, bloom_a_;
    std::shared_ptr<Texture> capture_target_;
    std::vector<float> instance_data_;
    std::vector<std::pair<float, const StaticBatch*>> seen_batches_;  // reused every pass
    Material default_material_;
    long frame_ = 0;
    bool mirrored_winding_ = false;
    // Per camera and flare: the query in flight and the eased visibility.
    struct FlareOcclusion {
        GLuint query = 0;
        bool pending = false;
        float target = 1, visible = 1;
        long last_frame = 0;
    };
    std::map<std::array<uint32_t, 4>, FlareOcclusion> flares_;
};

}  // namespace engine::gles
