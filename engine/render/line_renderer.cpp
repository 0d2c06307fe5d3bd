/*
 * Reads one point of the line in world space; an index outside the list gives zero.
 */
#include "engine/render/line_renderer.h"

#include "engine/scene/transform.h"

namespace engine {

Vec3 LineRenderer::WorldPosition(int i) const {
    if (i < 0 || i >= position_count())
        return Vec3::Zero();
    Vec3 p = positions[static_cast<size_t>(i)];
    return use_world_space ? p : transform().TransformPoint(p);
}

}  // namespace engine
