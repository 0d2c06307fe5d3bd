/*
 * Turns a camera's settings and its object's transform into matrices, and maps points between
 * world, viewport and screen pixels. The screen conversions build on the viewport ones and add or
 * remove the viewport's offset within the output. Rays invert the same projection-times-view
 * product that WorldToViewportPoint applies, so the two must stay in step. Enabling lists the
 * camera in its world's render scene, which is where Main looks.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {
uint64_t next_enable_order = 1;
}

Vec2 Camera::OutputSize() const {
    if (target_texture)
        return {static_cast<float>(target_texture->width()),
                static_cast<float>(target_texture->height())};
    return world().input().screen_size();
}

Vec2 Camera::pixel_size() const {
    return ViewportSize(OutputSize());
}

float Camera::aspect() const {
    Vec2 s = pixel_size();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // Scale never reaches the view.
    return Mat4::TRS(t.position(), t.rotation(), Vec3::One()).Inverse();
}

Mat4 Camera::ProjectionMatrix(float aspect_ratio) const {
    // Keeps near above zero and far beyond it, so the projection's depth range does not collapse:
    // near 0 and far 0 become 0.0001 and 0.0011.
    float n = std::max(1e-4f, near_clip), f = std::max(n + 1e-3f, far_clip);
    if (orthographic) {
        float h = orthographic_size, w = h * aspect_ratio;
        return Mat4::Orthographic(-w, w, -h, h, n, f);
    }
    return Mat4::Perspective(Clamp(field_of_view, 0.01f, 179.0f), aspect_ratio, n, f);
}

CameraView Camera::MakeView(Vec2 output_pixels) const {
    CameraView v;
    v.pixel_size = ViewportSize(output_pixels);
    // The aspect comes from the size passed in, not from aspect(), so a view can be built for an
    // output other than the current one.
    float a = v.pixel_size.y > 0 ? v.pixel_size.x / v.pixel_size.y : 1.0f;
    v.view = ViewMatrix();
    v.projection = ProjectionMatrix(a);
    v.view_projection = v.projection * v.view;
    v.frustum = Frustum::FromMatrix(v.view_projection);
    v.position = transform().position();
    v.forward = transform().forward();
    v.near_clip = near_clip;
    v.far_clip = far_clip;
    return v;
}

float Camera::CullDistance(int layer) const {
    if (layer < 0 || layer >= 32)
        return far_clip;
    float d = layer_cull_distances[layer];
    return d > 0 ? d : far_clip;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world_point) const {
    Mat4 vp = ProjectionMatrix(aspect()) * ViewMatrix();
    Vec4 clip = vp * Vec4{world_point.x, world_point.y, world_point.z, 1};
    float depth = Dot(world_point - transform().position(), transform().forward());
    float w = std::fabs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    // Clip y points up and viewport y down, hence the flip: clip y 1 gives 0, the top edge, and -1
    // gives 1.
    return {(clip.x / w) * 0.5f + 0.5f, 0.5f - (clip.y / w) * 0.5f, depth};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world_point) const {
    Vec3 v = WorldToViewportPoint(world_point);
    Vec2 out = OutputSize(), size = pixel_size();
    // With an output 1920 wide and viewport_x and viewport_w both 0.5, v.x 0.5 lands at 960 + 480
    // = 1440.
    return {out.x * viewport_x + v.x * size.x, out.y * viewport_y + v.y * size.y, v.z};
}

ViewRay Camera::ViewportPointToRay(Vec2 vp) const {
    Mat4 inv = (ProjectionMatrix(aspect()) * ViewMatrix()).Inverse();
    float nx = vp.x * 2 - 1, ny = 1 - vp.y * 2;
    // Unprojects the same spot on the near and the far plane; the line between them suits
    // perspective and orthographic views alike.
    Vec3 a = inv.MultiplyPoint({nx, ny, -1}), b = inv.MultiplyPoint({nx, ny, 1});
    return {a, (b - a).Normalized()};
}

ViewRay Camera::ScreenPointToRay(Vec2 screen) const {
    Vec2 out = OutputSize(), size = pixel_size();
    Vec2 vp{size.x > 0 ? (screen.x - out.x * viewport_x) / size.x : 0,
            size.y > 0 ? (screen.y - out.y * viewport_y) / size.y : 0};
    return ViewportPointToRay(vp);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    ViewRay r = ScreenPointToRay({screen.x, screen.y});
    // z is measured along the camera's forward axis, not along the ray.
    float along = Dot(r.direction, transform().forward());
    Vec3 eye = orthographic ? r.origin : transform().position();
    // An orthographic ray starts on the near plane, so that depth is already covered; a
    // perspective one is measured from the eye. Dividing by `along` lengthens slanted rays: depth
    // 10 with `along` 0.5 goes 20 metres.
    float start = orthographic ? near_clip : 0;
    return eye + r.direction * ((screen.z - start) / (std::fabs(along) > 1e-6f ? along : 1e-6f));
}

Camera* Camera::Main(World& world) {
    Camera* first = nullptr;
    for (Camera* c : RenderScene::Of(world).SortedCameras()) {
        // The tag wins at once, even for a camera drawing to a texture, so the loop goes on after
        // a fallback is found.
        if (c->game_object().CompareTag("MainCamera"))
            return c;
        if (!first && !c->target_texture)
            first = c;
    }
    return first;
}

void Camera::OnEnable() {
    // The counter is shared by all worlds, and enabling a camera again gives it a new, higher
    // number.
    enable_order_ = next_enable_order++;
    RenderScene::Of(world()).cameras.Add(this);
}

void Camera::OnDisable() {
    RenderScene::Of(world()).cameras.Remove(this);
}

}  // namespace engine
