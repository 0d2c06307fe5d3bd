/*
 * Picks the texture a projector shows and builds the matrix that maps world space into its clip
 * space.
 */
#include "engine/render/projector.h"

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/transform.h"

namespace engine {

std::shared_ptr<Texture> Projector::texture() const {
    if (!material)
        return nullptr;
    if (auto t = material->GetTexture("_ShadowTex"))
        return t;
    return material->texture;
}

void Projector::SetTexture(std::shared_ptr<Texture> t) {
    if (!material)
        material = std::make_shared<Material>();
    material->SetTexture("_ShadowTex", std::move(t));
}

Mat4 Projector::ViewProjection() const {
    const Transform& t = transform();
    // Built with unit scale, so scaling the object does not resize the projected area.
    Mat4 view = Mat4::TRS(t.position(), t.rotation(), Vec3::One()).Inverse();
    // Keeps near above 0 and far beyond it, since a projection divides by the depth range.
    float n = std::max(1e-4f, near_clip), f = std::max(n + 1e-3f, far_clip);
    Mat4 proj;
    if (orthographic) {
        float h = orthographic_size, w = h * aspect_ratio;
        proj = Mat4::Orthographic(-w, w, -h, h, n, f);
    } else {
        proj = Mat4::Perspective(Clamp(field_of_view, 0.01f, 179.0f), aspect_ratio, n, f);
    }
    return proj * view;
}

}  // namespace engine
