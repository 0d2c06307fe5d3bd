#include "content/ground_patch.h"

#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace content {

void GroundPatch::LateUpdate() {
    // Only pictures show the patch: its ray is wasted where nothing is drawn.
    if (!world().shows_pictures)
        return;
    auto* patch = game_object().GetComponent<engine::MeshRenderer>();
    if (!patch)
        return;
    const auto* renderer = world().Get<engine::Renderer>();
    auto* physics = world().Get<engine::PhysicsWorld>();
    engine::RaycastHit hit;
    const bool wanted = target && renderer && physics &&
                        (!only_without_shadow_map || renderer->quality().shadow_map_size == 0);
    // From just above the wheels' contact, so the bike's own colliders are not what the ray meets.
    const bool shown =
        wanted &&
        physics->Raycast(target->transform().position() + target->transform().forward() * ahead +
                             engine::Vec3{0, 0.5f, 0},
                         engine::Vec3::Down(), 0.5f + fade_height, hit, ground);
    patch->SetEnabled(shown);
    if (!shown)
        return;
    const float height = std::max(0.0f, hit.distance - 0.5f);
    if (patch->material)
        patch->material->color.a = strength * (1 - height / fade_height);
    // Flat on the surface, along the bike's heading.
    engine::Vec3 ahead = target->transform().forward();
    ahead = ahead - hit.normal * engine::Dot(ahead, hit.normal);
    if (ahead.Length() < 1e-3f)
        ahead = engine::Vec3::Forward();
    transform().SetPositionAndRotation(hit.point + hit.normal * 0.03f,
                                       engine::Quat::LookRotation(ahead.Normalized(), hit.normal));
}

}  // namespace content
