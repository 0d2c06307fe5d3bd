/*
 * Turns local-space rectangles, gradients and triangle lists into the vertices, indices and
 * commands of a DrawList2D. Quad and Gradient build four corners and pass them to Triangles, which
 * gets an open command from Begin and then appends to it. Begin has to come first, because a new
 * command takes the current index count as its start.
 */
#include "engine/ui/draw_context.h"

namespace engine::ui {

void DrawContext::Begin(const Texture* texture, bool alpha_mask) {
    auto& cmds = list_->commands;
    // The last command is reused only when it ends where the new indices will go: starting at 12
    // with 6 indices it fits a list of 18, not one of 24.
    if (!cmds.empty()) {
        const DrawCommand2D& last = cmds.back();
        if (last.texture == texture && last.alpha_mask == alpha_mask && last.clip_x == clip_.x &&
            last.clip_y == clip_.y && last.clip_w == clip_.w && last.clip_h == clip_.h &&
            last.first_index + last.index_count == list_->indices.size())
            return;
    }
    DrawCommand2D cmd;
    cmd.texture = texture;
    cmd.alpha_mask = alpha_mask;
    cmd.first_index = static_cast<uint32_t>(list_->indices.size());
    cmd.clip_x = clip_.x;
    cmd.clip_y = clip_.y;
    cmd.clip_w = clip_.w;
    cmd.clip_h = clip_.h;
    cmds.push_back(cmd);
}

void DrawContext::Quad(const Affine2D& m, const Rect& r, const Rect& uv, Color color, const Texture* texture,
                       bool alpha_mask) {
    // Leaves before Begin, so an invisible quad cannot split a run of mergeable triangles.
    if (color.a <= 0 || r.w == 0 || r.h == 0) return;
    Vertex2D v[4] = {{{r.x, r.y}, {uv.x, uv.y}, color},
                     {{r.x + r.w, r.y}, {uv.x + uv.w, uv.y}, color},
                     {{r.x + r.w, r.y + r.h}, {uv.x + uv.w, uv.y + uv.h}, color},
                     {{r.x, r.y + r.h}, {uv.x, uv.y + uv.h}, color}};
    static constexpr uint32_t kIdx[6] = {0, 1, 2, 0, 2, 3};
    Triangles(m, v, 4, kIdx, 6, texture, alpha_mask);
}

void DrawContext::Gradient(const Affine2D& m, const Vec2 (&corners)[4], const Color (&colors)[4]) {
    Vertex2D v[4];
    for (int i = 0; i < 4; ++i) v[i] = {corners[i], {0, 0}, colors[i]};
    static constexpr uint32_t kIdx[6] = {0, 1, 2, 0, 2, 3};
    Triangles(m, v, 4, kIdx, 6);
}

void DrawContext::Triangles(const Affine2D& m, const Vertex2D* vertices, int vertex_count, const uint32_t* indices,
                            int index_count, const Texture* texture, bool alpha_mask) {
    if (vertex_count <= 0 || index_count <= 0) return;
    Begin(texture, alpha_mask);
    // Indices count from the caller's first vertex; with 8 vertices stored, index 2 becomes 10.
    auto base = static_cast<uint32_t>(list_->vertices.size());
    for (int i = 0; i < vertex_count; ++i) {
        Vertex2D v = vertices[i];
        v.position = m.Apply(v.position);
        list_->vertices.push_back(v);
    }
    for (int i = 0; i < index_count; ++i) list_->indices.push_back(base + indices[i]);
    list_->commands.back().index_count += static_cast<uint32_t>(index_count);
}

}  // namespace engine::ui
