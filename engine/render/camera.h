#pragma once
// A view into the world. Every enabled camera is drawn each frame, lowest depth first, into the
// window or into its target render texture. Screen points use pixels with the origin at the
// top-left, like pointer positions.

#include <array>
#include <memory>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/frustum.h"
#include "engine/render/render_scene.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

namespace engine {

class Texture;
class World;

enum class CameraClear {
    /// The sky gradient of the render settings.
    kSky,
    /// `background` everywhere.
    kSolidColor,
    /// Keep the colour of earlier cameras, clear only depth (overlays, a bike on top).
    kDepthOnly,
    kNothing,
};

/// A ray in world space; `direction` is unit length.
struct ViewRay {
    Vec3 origin;
    Vec3 direction;
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A camera's matrices for one output size, what renderers cull and draw with.
struct CameraView {
    Mat4 view, projection, view_projection;
    Frustum frustum;
    Vec3 position, forward;
    float near_clip = 0.3f, far_clip = 1000;
    Vec2 pixel_size;
};

class Camera : public Cloneable<Camera> {
public:
    /// Vertical field of view in degrees.
    float field_of_view = 60;
    /// Clip planes in metres.
    float near_clip = 0.3f;
    float far_clip = 1000;
    bool orthographic = false;
    /// Half the view's height in metres when orthographic.
    float orthographic_size = 5;
    /// Only objects on these layers are drawn.
    LayerMask culling_mask = kAllLayers;
    /// Per layer: objects farther than this many metres are not drawn; 0 means the far plane.
    std::array<float, 32> layer_cull_distances{};
    /// Drawing order: lower first; later cameras draw over earlier ones.
    float depth = 0;
    CameraClear clear = CameraClear::kSky;
    Color background{0.19f, 0.30f, 0.47f, 1};
    /// Part of the output drawn into, in 0 … 1 with the origin at the top-left.
    float viewport_x = 0, viewport_y = 0, viewport_w = 1, viewport_h = 1;
    /// Render texture to draw into instead of the window; null for the window.
    std::shared_ptr<Texture> target_texture;

    /// Size in pixels of what this camera draws into: its viewport of the target texture, or of
    /// the window (the input's screen size).
    Vec2 pixel_size() const;
    float aspect() const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    /// Matrices and frustum for an output of `output_pixels` (the whole target, before the
    /// viewport is applied).
    CameraView MakeView(Vec2 output_pixels) const;
    /// Cull distance of a layer in metres (the far plane when unset).
    float CullDistance(int layer) const;

    /// x, y in pixels (top-left origin) of this camera's output; z is the distance in front of
    /// the camera in metres (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Like WorldToScreenPoint with x, y in 0 … 1 of the viewport.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    /// The world point at screen pixel (x, y) and distance z in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// Ray from the near plane through screen pixel `screen`.
    ViewRay ScreenPointToRay(Vec2 screen) const;
    ViewRay ViewportPointToRay(Vec2 viewport) const;

    /// The camera tagged "MainCamera", else the first enabled camera drawing to the window; null
    /// when there is none.
    static Camera* Main(World& world);

    void OnEnable() override;
    void OnDisable() override;
    std::string_view type_name() const override { return "Camera"; }
    /// Order in which cameras were enabled, for stable sorting.
    uint64_t enable_order() const { return enable_order_; }

private:
    template <class>
    friend class RenderList;
    RenderSlot render_slot_;
    uint64_t enable_order_ = 0;
    Vec2 ViewportSize(Vec2 output) const { return {output.x * viewport_w, output.y * viewport_h}; }
    Vec2 OutputSize() const;
};

}  // namespace engine
