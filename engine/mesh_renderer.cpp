/*
 * Lists a renderer in its world's render scene while it is enabled, and marks the static data
 * dirty when a static one comes or goes.
 */
#include "engine/mesh_renderer.h"

#include "engine/game_object.h"
#include "engine/world.h"

namespace engine {

Bounds MeshRenderer::world_bounds() const {
    if (!mesh) return {};
    return mesh->bounds().Transformed(transform().LocalToWorld());
}

void MeshRenderer::OnEnable() {
    auto& scene = RenderScene::Of(world());
    scene.mesh_renderers.Add(this);
    if (is_static) scene.MarkStaticDirty();
}

void MeshRenderer::OnDisable() {
    auto& scene = RenderScene::Of(world());
    scene.mesh_renderers.Remove(this);
    if (is_static) scene.MarkStaticDirty();
}

}  // namespace engine
