#pragma once
// Draws a mesh with a material at its object's transform. Static renderers (level geometry that
// never moves) are merged per material into a few big buffers, so a whole city costs a handful
// of draw calls; moving ones are drawn instanced, one call per mesh and material.

#include <memory>
#include <string_view>

#include "engine/render/mesh.h"
#include "engine/render/render_scene.h"
#include "engine/scene/component.h"

namespace engine {

class Material;

class MeshRenderer : public Cloneable<MeshRenderer> {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat)
        : mesh(std::move(m)), material(std::move(mat)) {}

    /// Null draws nothing.
    std::shared_ptr<Mesh> mesh;
    /// Null draws with a plain white material.
    std::shared_ptr<Material> material;
    /// Never moves once enabled: merged into static batches. Moving it later needs
    /// RenderScene::MarkStaticDirty.
    bool is_static = false;
    bool cast_shadows = true;

    /// The mesh's bounds in world space; empty without a mesh.
    Bounds world_bounds() const;

    void OnEnable() override;
    void OnDisable() override;
    std::string_view type_name() const override { return "MeshRenderer"; }

private:
    template <class>
    friend class RenderList;
    RenderSlot render_slot_;
    // Static renderers keep their bounds until the static geometry is marked dirty.
    mutable Bounds cached_bounds_;
    mutable uint64_t cached_generation_ = 0;
};

}  // namespace engine
