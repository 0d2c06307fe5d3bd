/*
 * Registers enabled mesh renderers with their world's RenderScene and computes their world-space
 * boxes, marking the static geometry dirty whenever a static one is enabled or disabled.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

Bounds MeshRenderer::world_bounds() const {
    if (!mesh)
        return {};
    if (!is_static)
        return mesh->bounds().Transformed(transform().LocalToWorld());
    // The cached box holds as long as the generation stays the same, even if the object or its
    // mesh changes meanwhile.
    uint64_t generation = RenderScene::Of(world()).static_generation();
    if (cached_generation_ != generation) {
        cached_bounds_ = mesh->bounds().Transformed(transform().LocalToWorld());
        cached_generation_ = generation;
    }
    return cached_bounds_;
}

void MeshRenderer::OnEnable() {
    auto& scene = RenderScene::Of(world());
    scene.mesh_renderers.Add(this);
    if (is_static)
        scene.MarkStaticDirty();
}

void MeshRenderer::OnDisable() {
    auto& scene = RenderScene::Of(world());
    scene.mesh_renderers.Remove(this);
    if (is_static)
        scene.MarkStaticDirty();
}

}  // namespace engine
