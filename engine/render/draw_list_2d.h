#pragma once
// Screen-space triangles the UI hands to the renderer each frame, drawn after the 3D scene.
// Positions are in window pixels, origin top-left; commands are drawn in order.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Texture;

struct Vertex2D {
    Vec2 position;
    Vec2 uv;
    Color color;
};

struct DrawCommand2D {
    const Texture* texture = nullptr;  // null: untextured (white)
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    /// Scissor rectangle in window pixels; width 0 means none.
    float clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
    /// The texture is a single-channel coverage mask in its alpha (glyph atlases).
    bool alpha_mask = false;
};

struct DrawList2D {
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand2D> commands;
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace engine
