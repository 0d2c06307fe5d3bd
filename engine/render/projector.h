#pragma once
// Projects a texture onto the surfaces in front of it, like a slide projector (decals on a bike's
// body). The picture is the material's "_ShadowTex" texture (else its main texture), tinted by
// the material's colour; flip-book components swap that texture at run time.

#include <memory>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/render_scene.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

namespace engine {

class Material;
class Texture;

class Projector : public Cloneable<Projector> {
public:
    /// Projection along the object's forward axis, metres.
    float near_clip = 0.1f, far_clip = 2;
    bool orthographic = true;
    /// Half the height of the projected area in metres (orthographic).
    float orthographic_size = 0.5f;
    /// Vertical field of view in degrees (perspective).
    float field_of_view = 30;
    /// Width over height of the projected area.
    float aspect_ratio = 1;
    /// Surfaces on these layers are left alone.
    LayerMask ignore_layers = 0;
    /// Holds the picture ("_ShadowTex") and the tint; null draws nothing.
    std::shared_ptr<Material> material;

    /// The picture being projected, or null.
    std::shared_ptr<Texture> texture() const;
    /// Sets the material's "_ShadowTex", creating a material when there is none.
    void SetTexture(std::shared_ptr<Texture> t);
    /// Maps world space into the projector's clip space.
    Mat4 ViewProjection() const;

    void OnEnable() override { RenderScene::Of(world()).projectors.Add(this); }
    void OnDisable() override { RenderScene::Of(world()).projectors.Remove(this); }
    std::string_view type_name() const override { return "Projector"; }

private:
    template <class>
    friend class RenderList;
    RenderSlot render_slot_;
};

}  // namespace engine
