// Decals, camera-facing effects (lines, trails, particles), lens flares and the UI.

#include <algorithm>
#include <cmath>

#include "engine/gles/gles_renderer_impl.h"
#include "engine/render/lens_flare.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/projector.h"
#include "engine/render/render_scene.h"
#include "engine/render/texture.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine::gles {
namespace {

// Clamping comes first so a colour above 1 cannot wrap round in the byte, and lround picks the
// nearest step: 0.5 gives 127.5 and so 128, while 1.7 gives 255.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

constexpr float kFlareLift = 0.3f;      // m towards the eye where a flare's light is tested
constexpr float kFlareProbePixels = 2;  // half size of the tested patch
constexpr float kFlareFadeRate = 8;     // full fades per second

// Fills the vertex layout that Init describes to sprite_vao_: three floats, two floats, then four
// bytes read back as 0 … 1. A change to one needs the same change to the other.
SpriteVertex MakeVertex(Vec3 p, Vec2 uv, Color c) {
    return {{p.x, p.y, p.z}, {uv.x, uv.y}, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}};
}

// Corners run round the quad from a, with a and b on the v = 1 edge and c and d on the v = 0 edge.
// u0 and u1 let a ribbon give each segment its own slice of the texture.
void PushQuad(std::vector<SpriteVertex>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color ca, Color cb,
              Color cc, Color cd, float u0 = 0, float u1 = 1) {
    // Two triangles a-b-c, a-c-d; sprites are drawn without face culling.
    v.push_back(MakeVertex(a, {u0, 1}, ca));
    v.push_back(MakeVertex(b, {u1, 1}, cb));
    v.push_back(MakeVertex(c, {u1, 0}, cc));
    v.push_back(MakeVertex(a, {u0, 1}, ca));
    v.push_back(MakeVertex(c, {u1, 0}, cc));
    v.push_back(MakeVertex(d, {u0, 0}, cd));
}

// A ribbon through `points`, turned to face the eye; width and colour given per point.
void BuildRibbon(std::vector<SpriteVertex>& out, const std::vector<Vec3>& pts,
                 const std::vector<float>& widths, const std::vector<Color>& colors, Vec3 eye) {
    size_t n = pts.size();
    // A single point has no direction, and the divisions by n - 1 below need at least two.
    if (n < 2)
        return;
    std::vector<Vec3> side(n);
    for (size_t i = 0; i < n; ++i) {
        // The direction at a point runs from its previous to its next neighbour, so both segments
        // meeting there share one edge and no gap opens at a bend. The clamped indices make the
        // two ends use their only neighbour: point 0 takes pts[1] - pts[0].
        Vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
        Vec3 s = Cross(tangent, eye - pts[i]).Normalized();
        // A ribbon seen end-on, or two points in one place, gives no sideways direction; up stands
        // in so the width does not collapse.
        if (s.LengthSquared() == 0)
            s = Vec3::Up();
        // Half the width goes to either side of the point, so a width of 0.2 offsets each edge by
        // 0.1.
        side[i] = s * (widths[i] * 0.5f);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // The texture is spread evenly by point index, not by length: with five points the second
        // segment covers u from 0.25 to 0.5.
        float u0 = static_cast<float>(i) / (n - 1), u1 = static_cast<float>(i + 1) / (n - 1);
        PushQuad(out, pts[i] - side[i], pts[i + 1] - side[i + 1], pts[i + 1] + side[i + 1],
                 pts[i] + side[i], colors[i], colors[i + 1], colors[i + 1], colors[i], u0, u1);
    }
}

bool InMask(LayerMask mask, int layer) {
    return (mask & MaskOf(layer)) != 0;
}

}  // namespace

// Draws the already lit opaque geometry again for each projector, blending the projected picture
// over it. It needs pass.opaque filled by CollectVisible and the depths laid down by DrawOpaque,
// since the depth test keeps the decal on the visible surfaces.
void GlesRenderer::DrawDecals(Pass& pass) {
    if (scene_->projectors.items().empty())
        return;
    bool any = false;
    for (const Projector* p : scene_->projectors.items()) {
        if (!p->is_active_and_enabled() || !p->material)
            continue;
        std::shared_ptr<Texture> tex = p->texture();
        if (!tex)
            continue;
        // The shared state is set up at the first projector that can really draw, so a scene whose
        // projectors are all off or without a texture changes no GL state and needs no clean-up at
        // the end.
        if (!any) {
            for (ShaderProgram& d : decal_) {
                d.Use();
                d.Set("u_view_proj", pass.view.view_projection);
                d.Set("u_camera_pos", pass.view.position);
                d.Set("u_cull_distance", 0.0f);
                d.Set("u_decal_tex", static_cast<int>(kUnitDecal));
                d.SetRgb("u_ambient", settings.ambient);
                d.Set("u_sun_dir", pass.light.sun_dir);
                d.SetRgb("u_sun_color", pass.light.sun_color);
            }
            glEnable(GL_BLEND);
            // The zero and one factors for alpha leave the target's own alpha as it was; only the
            // colour is mixed.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // The redrawn triangles lie at the depths already stored. The negative offset pulls
            // them slightly towards the eye, so that with GL_LEQUAL small rounding differences do
            // not break up the decal.
            glPolygonOffset(-1.0f, -2.0f);
            glDisable(GL_CULL_FACE);
            any = true;
        }
        Mat4 vp = p->ViewProjection();
        // The projector's own view volume serves as the cull test below: geometry whose bounds
        // miss it cannot receive any of the picture.
        Frustum f = Frustum::FromMatrix(vp);
        bool flip = false;
        BindTexture(kUnitDecal, tex.get(), &flip);
        // Uniforms belong to a program object, so the projector's values have to go to both:
        // decal_[1] draws the static batches and decal_[0] the single meshes.
        for (ShaderProgram& d : decal_) {
            d.Use();
            d.Set("u_decal_vp", vp);
            d.Set("u_decal_forward", p->transform().forward());
            d.Set("u_decal_color", p->material->color);
            d.Set("u_flip_v", flip ? 1 : 0);
        }
        if (batching) {
            decal_[1].Use();
            for (const StaticBatch& b : statics_->draw_batches()) {
                if (!InMask(pass.camera->culling_mask, b.layer) ||
                    InMask(p->ignore_layers, b.layer))
                    continue;
                // Blended batches wrote no depth and are not drawn yet at this point of the frame,
                // so a decal has nothing to stick to there.
                if ((b.material && b.material->blended()) || !f.Intersects(b.bounds))
                    continue;
                glBindVertexArray(b.gpu.vao);
                DrawElements(b.gpu.index_count);
            }
        }
        decal_[0].Use();
        // With batching off this list also holds the static meshes, so they receive decals through
        // this loop instead of the one above.
        for (const DrawItem& it : pass.opaque) {
            if (InMask(p->ignore_layers, it.renderer->game_object().layer) ||
                !f.Intersects(it.bounds))
                continue;
            glBindVertexArray(it.gpu.vao);
            SetConstantModel(it.model.m);
            DrawElements(it.gpu.index_count);
        }
    }
    // Later passes rely on depth writes being on and the offset being off. Culling stays disabled,
    // as the passes that care about it set it themselves.
    if (any) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

// Uploads the collected vertices, draws them in one call and empties the vector, so callers can
// refill it for the next material. The caller must have sprite_ in use with its view matrix set.
// Without a material, default_mode and default_blend decide the look; a texture on the material
// overrides default_mode with mode 1.
void GlesRenderer::FlushSprites(std::vector<SpriteVertex>& verts, const Material* m,
                                int default_mode, BlendMode default_blend) {
    if (verts.empty())
        return;
    const Texture* tex = m ? m->texture.get() : nullptr;
    BlendMode blend = m ? m->blend : default_blend;
    // Sprites have no opaque form: a material left at opaque is drawn with ordinary alpha
    // blending.
    if (blend == BlendMode::kOpaque)
        blend = BlendMode::kTransparent;
    glEnable(GL_BLEND);
    if (blend == BlendMode::kAdditive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    bool flip = false;
    BindTexture(kUnitMain, tex, &flip);
    sprite_.Set("u_mode", tex ? 1 : default_mode);
    sprite_.Set("u_flip_v", flip ? 1 : 0);
    if (m && !tex) {
        // A material without a texture still tints.
        for (SpriteVertex& v : verts) {
            // The product is cut, not rounded, back to a byte: 255 at a tint of 0.5 gives 127.
            // Clamping the tint keeps the result within 0 … 255.
            v.color[0] = static_cast<uint8_t>(v.color[0] * Clamp01(m->color.r));
            v.color[1] = static_cast<uint8_t>(v.color[1] * Clamp01(m->color.g));
            v.color[2] = static_cast<uint8_t>(v.color[2] * Clamp01(m->color.b));
            v.color[3] = static_cast<uint8_t>(v.color[3] * Clamp01(m->color.a));
        }
    }
    glBindVertexArray(sprite_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, sprite_vbo_);
    // The whole buffer is replaced at each flush, so the driver can hand out new storage while
    // earlier draws still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(SpriteVertex)),
                 verts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    ++stats_.draw_calls;
    stats_.triangles += static_cast<int>(verts.size() / 3);
    verts.clear();
}

// Turns lines, trails and particles into camera-facing quads on the CPU, in that order, with one
// flush per renderer because each may have its own material. The sprites are tested against depth
// but do not write it, so solid objects hide them while they do not cut holes into each other.
void GlesRenderer::DrawSprites(const Pass& pass) {
    const RenderScene& s = *scene_;
    if (s.lines.items().empty() && s.trails.items().empty() && s.particles.items().empty())
        return;
    const Camera& cam = *pass.camera;
    sprite_.Use();
    sprite_.Set("u_view_proj", pass.view.view_projection);
    sprite_.Set("u_tex", static_cast<int>(kUnitMain));
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    Vec3 eye = pass.view.position;
    std::vector<SpriteVertex> verts;
    std::vector<Vec3> pts;
    std::vector<float> widths;
    std::vector<Color> colors;
    auto visible = [&](const Component& c) {
        int layer = c.game_object().layer;
        return InMask(cam.culling_mask, layer);
    };

    for (const LineRenderer* l : s.lines.items()) {
        int n = l->position_count();
        if (!visible(*l) || n < 2)
            continue;
        pts.clear();
        widths.clear();
        colors.clear();
        // A closed line repeats its first point at the end: four points give five entries, and i %
        // n brings the last back to point 0. Width and colour still run from start to end over all
        // five, at t = 0, 0.25 … 1.
        int count = l->loop ? n + 1 : n;
        for (int i = 0; i < count; ++i) {
            float t = count > 1 ? static_cast<float>(i) / (count - 1) : 0;
            pts.push_back(l->WorldPosition(i % n));
            widths.push_back(LerpUnclamped(l->start_width, l->end_width, t));
            colors.push_back(Lerp(l->start_color, l->end_color, t));
        }
        BuildRibbon(verts, pts, widths, colors, eye);
        FlushSprites(verts, l->material.get(), 0, BlendMode::kTransparent);
    }

    double now = world_.time().time();
    for (const TrailRenderer* t : s.trails.items()) {
        const auto& points = t->points();
        if (!visible(*t) || points.size() < 2)
            continue;
        pts.clear();
        widths.clear();
        colors.clear();
        // The age sets width and colour, so a trail thins with time and not with distance: with a
        // lifetime of 2 s, a point laid 0.5 s ago has age 0.25. A lifetime of zero or less counts
        // as fully aged and avoids the division.
        for (const auto& p : points) {
            // 0 at the head (newest), 1 at the tail as a point reaches its lifetime.
            float age = t->time > 0 ? Clamp01(static_cast<float>((now - p.time) / t->time)) : 1.0f;
            pts.push_back(p.position);
            widths.push_back(LerpUnclamped(t->start_width, t->end_width, age));
            colors.push_back(Lerp(t->start_color, t->end_color, age));
        }
        BuildRibbon(verts, pts, widths, colors, eye);
        FlushSprites(verts, t->material.get(), 0, BlendMode::kAdditive);
    }

    // The first two rows of the view matrix are the camera's right and up axes in world space,
    // which is what turns each particle quad flat to the picture.
    Vec3 right{pass.view.view.at(0, 0), pass.view.view.at(0, 1), pass.view.view.at(0, 2)};
    Vec3 up{pass.view.view.at(1, 0), pass.view.view.at(1, 1), pass.view.view.at(1, 2)};
    int cap = quality().max_particles;
    for (const ParticleEmitter* e : s.particles.items()) {
        const auto& ps = e->particles();
        if (!visible(*e) || ps.empty())
            continue;
        // The cap holds for each emitter, not for the scene, and keeps the end of the list: 500
        // particles under a cap of 300 start at index 200.
        size_t first =
            ps.size() > static_cast<size_t>(cap) ? ps.size() - static_cast<size_t>(cap) : 0;
        for (size_t i = first; i < ps.size(); ++i) {
            const Particle& p = ps[i];
            Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            PushQuad(verts, p.position - r - u, p.position + r - u, p.position + r + u,
                     p.position - r + u, p.color, p.color, p.color, p.color);
        }
        FlushSprites(verts, e->material.get(), 3, BlendMode::kAdditive);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Builds all flares as discs directly in clip space and draws them in one additive flush over the
// finished scene. Depth testing is off for the discs, so hiding a flare behind objects rests on
// FlareVisibility, which scales its alpha instead.
void GlesRenderer::DrawFlares(const Pass& pass, const Output& out) {
    if (scene_->flares.items().empty())
        return;
    const Camera& cam = *pass.camera;
    std::vector<SpriteVertex> verts;
    float aspect =
        pass.view.pixel_size.y > 0 ? pass.view.pixel_size.x / pass.view.pixel_size.y : 1.0f;
    (void)out;
    for (const LensFlare* f : scene_->flares.items()) {
        if (f->brightness <= 0 || !InMask(cam.culling_mask, f->game_object().layer))
            continue;
        Vec3 wp = f->transform().position();
        Vec4 clip = pass.view.view_projection * Vec4{wp.x, wp.y, wp.z, 1};
        // Behind the eye the divide by w would mirror the light back into the picture.
        if (clip.w <= 0)
            continue;
        Vec2 ndc{clip.x / clip.w, clip.y / clip.w};
        // The margin of 0.1 past the edge lets a flare fade out rather than vanish when its light
        // leaves the picture; the last test drops lights beyond the far plane.
        if (std::fabs(ndc.x) > 1.1f || std::fabs(ndc.y) > 1.1f || clip.z / clip.w > 1)
            continue;
        float fade = 1;
        if (f->fade_distance > 0)
            fade = Clamp01(2 - Distance(wp, pass.view.position) / f->fade_distance);
        // Fade as the light reaches the edge of the picture.
        fade *= Clamp01((1.1f - std::max(std::fabs(ndc.x), std::fabs(ndc.y))) * 5);
        if (fade <= 0)
            continue;
        // Tested a little nearer the eye than the light, so the lamp's own glass does not hide it.
        float distance = Distance(wp, pass.view.position);
        // The nudge is at most half the way to the eye: at 10 m the factor is 0.3 / 10 = 0.03, at
        // 0.4 m it is 0.2 / 0.4 = 0.5. The lower limit on the divisor covers a light exactly at
        // the eye.
        float lift = std::min(kFlareLift, distance * 0.5f) / std::max(distance, 1e-3f);
        Vec3 probe = wp + (pass.view.position - wp) * lift;
        Vec4 probe_clip = pass.view.view_projection * Vec4{probe.x, probe.y, probe.z, 1};
        if (probe_clip.w > 0)
            fade *= FlareVisibility(
                cam, *f, {ndc.x, ndc.y, Clamp(probe_clip.z / probe_clip.w, -1.0f, 1.0f)});
        if (fade <= 0)
            continue;
        float b = f->brightness;
        auto disc = [&](Vec2 c, float radius, float alpha) {
            // The radius is a share of the picture's height, which spans 2 units here, hence the
            // doubling; dividing by the aspect keeps the disc round. A radius of 0.1 on a 16:9
            // picture gives ry = 0.2 and rx = 0.1125.
            float ry = radius * 2, rx = ry / aspect;
            Color col = f->color;
            col.a = Clamp01(alpha * fade);
            PushQuad(verts, {c.x - rx, c.y - ry, 0}, {c.x + rx, c.y - ry, 0},
                     {c.x + rx, c.y + ry, 0}, {c.x - rx, c.y + ry, 0}, col, col, col, col);
        };
        disc(ndc, f->size * b, std::min(1.0f, b));
        for (int g = 0; g < f->ghosts; ++g) {
            // A negative factor puts the ghosts across the centre from the light, on the line
            // through both: -0.35, -0.75, -1.15 and so on. Their sizes cycle through 0.35, 0.5 and
            // 0.65 of the main disc.
            float t = -0.35f - 0.4f * g;
            disc(ndc * t, f->size * b * (0.35f + 0.15f * (g % 3)), 0.25f * std::min(1.0f, b));
        }
    }
    if (verts.empty())
        return;
    // This state is set after the loop because FlareVisibility changes the sprite mode, depth
    // test, blending and buffers while the discs are still being collected.
    sprite_.Use();
    sprite_.Set("u_view_proj", Mat4::Identity());
    sprite_.Set("u_tex", static_cast<int>(kUnitMain));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    FlushSprites(verts, nullptr, 3, BlendMode::kAdditive);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Each flare asks, with an occlusion query, whether a few pixels at its light pass the depth
// test. The answer is read once it is ready, never waited for, and the flare eases towards it.
float GlesRenderer::FlareVisibility(const Camera& camera, const LensFlare& flare, Vec3 ndc) {
    ObjectId c = camera.id(), f = flare.id();
    // The key pairs camera and flare, since one light can be hidden from one camera and plain to
    // another. The generations keep a reused index from inheriting an old answer.
    FlareOcclusion& o = flares_[{c.index, c.generation, f.index, f.generation}];
    if (!o.query)
        glGenQueries(1, &o.query);
    bool fresh = o.last_frame == 0;
    o.last_frame = frame_;
    // One query is in flight at a time per pair: until its result is ready the old target stands,
    // and no new test starts, because reusing a running query would lose its answer.
    if (o.pending) {
        GLuint ready = 0;
        glGetQueryObjectuiv(o.query, GL_QUERY_RESULT_AVAILABLE, &ready);
        if (ready) {
            GLuint passed = 0;
            glGetQueryObjectuiv(o.query, GL_QUERY_RESULT, &passed);
            o.target = passed ? 1.0f : 0.0f;
            o.pending = false;
        }
    }
    if (!o.pending) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        float rx = kFlareProbePixels / std::max(1, viewport[2]),
              ry = kFlareProbePixels / std::max(1, viewport[3]);
        std::vector<SpriteVertex> patch;
        const Color w = Color::White();
        PushQuad(patch, {ndc.x - rx, ndc.y - ry, ndc.z}, {ndc.x + rx, ndc.y - ry, ndc.z},
                 {ndc.x + rx, ndc.y + ry, ndc.z}, {ndc.x - rx, ndc.y + ry, ndc.z}, w, w, w, w);
        sprite_.Use();
        sprite_.Set("u_view_proj", Mat4::Identity());
        sprite_.Set("u_mode", 0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        // The patch must leave no trace, so colour and depth writes are both off; only the count
        // of passing samples matters.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(sprite_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, sprite_vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(patch.size() * sizeof(SpriteVertex)),
                     patch.data(), GL_STREAM_DRAW);
        glBeginQuery(GL_ANY_SAMPLES_PASSED_CONSERVATIVE, o.query);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(patch.size()));
        glEndQuery(GL_ANY_SAMPLES_PASSED_CONSERVATIVE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        ++stats_.draw_calls;
        o.pending = true;
    }
    // A flare seen for the first time starts at its answer's guess: shown, as before queries.
    float step = fresh ? 1.0f : world_.time().unscaled_delta() * kFlareFadeRate;
    o.visible += Clamp(o.target - o.visible, -step, step);
    return o.visible;
}

// Deletes the queries of pairs not tested for more than 120 frames, or of all pairs when the
// renderer shuts down. Only flares in the picture are tested, so one that returns after that long
// starts fresh. The context must be current.
void GlesRenderer::ForgetFlares(bool all) {
    for (auto it = flares_.begin(); it != flares_.end();) {
        if (all || frame_ - it->second.last_frame > 120) {
            glDeleteQueries(1, &it->second.query);
            it = flares_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlesRenderer::DrawUiList(const DrawList2D& list, const Output& out, Vec2 scale, bool clip) {
    if (list.commands.empty() || list.vertices.empty())
        return;
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(Vertex2D)),
                 list.vertices.data(), GL_STREAM_DRAW);
    // The index buffer binding is stored in the bound vertex array, so ui_vao_ must be bound
    // before this line.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    for (const DrawCommand2D& c : list.commands) {
        // An empty command, or one that reaches past the index list, is skipped rather than drawn
        // from memory outside the buffer.
        if (c.index_count == 0 || c.first_index + c.index_count > list.indices.size())
            continue;
        if (clip && c.clip_w > 0) {
            glEnable(GL_SCISSOR_TEST);
            int x = static_cast<int>(std::floor(c.clip_x * scale.x));
            int w = static_cast<int>(std::ceil(c.clip_w * scale.x));
            int h = static_cast<int>(std::ceil(c.clip_h * scale.y));
            // Clip boxes count down from the top, while the scissor box counts up from the bottom.
            // On an output 1080 high, a box at 100 that is 50 high starts at 1080 - 100 - 50 =
            // 930.
            int y = out.height - static_cast<int>(std::floor(c.clip_y * scale.y)) - h;
            glScissor(x, y, std::max(0, w), std::max(0, h));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        bool flip = false;
        BindTexture(kUnitMain, c.texture, &flip);
        sprite_.Set("u_mode", c.texture ? (c.alpha_mask ? 2 : 1) : 0);
        sprite_.Set("u_flip_v", flip ? 1 : 0);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.index_count), GL_UNSIGNED_INT,
                       BufferOffset(static_cast<std::size_t>(c.first_index) * sizeof(uint32_t)));
        ++stats_.draw_calls;
        stats_.triangles += static_cast<int>(c.index_count / 3);
    }
    glDisable(GL_SCISSOR_TEST);
}

// Draws over whatever the cameras left in the output, without clearing, and later lists cover
// earlier ones. The scale is output pixels per window pixel, so a capture at another size shows
// the same layout.
void GlesRenderer::DrawUi(const std::vector<DrawList2D>& lists, const Output& out, Vec2 scale) {
    if (lists.empty())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
    glViewport(0, 0, out.width, out.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    sprite_.Use();
    // Window pixels, origin top-left, stretched to the output.
    float w = scale.x > 0 ? out.width / scale.x : out.width,
          h = scale.y > 0 ? out.height / scale.y : out.height;
    // Passing the height as bottom and 0 as top makes y grow downwards. A 960-wide output at scale
    // 0.5 gives w = 1920, so positions in window pixels still fit.
    sprite_.Set("u_view_proj", Mat4::Orthographic(0, w, h, 0, -1, 1));
    sprite_.Set("u_tex", static_cast<int>(kUnitMain));
    for (const DrawList2D& list : lists) DrawUiList(list, out, scale, true);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Draws UI panels placed in the scene. The depth test is still on from the camera's set-up, so
// solid objects hide them, and they write no depth. DrawUiList is called without clipping, which
// is why it can take an empty output here.
void GlesRenderer::DrawWorldUi(const Pass& pass) {
    if (world_ui_.empty())
        return;
    sprite_.Use();
    sprite_.Set("u_tex", static_cast<int>(kUnitMain));
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    for (const WorldUi& w : world_ui_) {
        if (!InMask(pass.camera->culling_mask, w.layer))
            continue;
        sprite_.Set("u_view_proj", pass.view.view_projection * w.model);
        DrawUiList(w.list, {}, {1, 1}, false);
    }
    // DrawUiList leaves scissoring off; the camera's viewport needs it back.
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(box[0], box[1], box[2], box[3]);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace engine::gles
