/*
 * Holds the GLSL sources of the renderer and the function that turns one source into a variant.
 * Mesh stages get their defines from WithVariant, and both stages of a program need the same bits,
 * because the defines decide which values pass between them. In the mesh vertex stage, objects
 * beyond the cull distance are moved outside the clip volume; all their vertices share one pivot,
 * so they vanish whole. The full-screen and sky stages need no vertex buffer, since they build
 * their corners from gl_VertexID.
 */
#include "engine/gles/shaders.h"

namespace engine::gles::shaders {

// Returns a copy of the source with one define for the program and one for each set bit. UNLIT
// cannot be combined with SHADOWED, POINT_LIGHTS or PIXEL_LIGHTS in the lit program: it removes
// the normal and sun values that those blocks use, and the shader would not compile.
std::string WithVariant(const char* source, int variant, const char* program) {
    std::string s(source);
    size_t line_end = s.find('\n');
    std::string defines = std::string("#define ") + program + " 1\n";
    if (variant & kStaticGeometry)
        defines += "#define STATIC_GEOMETRY 1\n";
    if (variant & kTextured)
        defines += "#define TEXTURED 1\n";
    if (variant & kShadowed)
        defines += "#define SHADOWED 1\n";
    if (variant & kVertexColor)
        defines += "#define VERTEX_COLOR 1\n";
    if (variant & kPalette)
        defines += "#define PALETTE 1\n";
    if (variant & kUnlit)
        defines += "#define UNLIT 1\n";
    if (variant & kPointLights)
        defines += "#define POINT_LIGHTS 1\n";
    if (variant & kPixelLights)
        defines += "#define PIXEL_LIGHTS 1\n";
    if (variant & kExpFog)
        defines += "#define EXP_FOG 1\n";
    // GLSL ES wants #version on the very first line, so the defines go right after it. In
    // "#version 300 es" the line break is at index 15 and the insertion at 16. A source without a
    // line break gets them at its end.
    s.insert(line_end == std::string::npos ? s.size() : line_end + 1, defines);
    return s;
}

// The mesh programs come in variants chosen by defines, so a software rasteriser never pays
// for a texture fetch, a shadow lookup or an interpolated value the draw does not use:
// STATIC_GEOMETRY (merged buffers already in world space), TEXTURED, SHADOWED, VERTEX_COLOR,
// PALETTE (merged materials told apart by a slot per vertex), UNLIT, POINT_LIGHTS (per vertex,
// or per pixel with PIXEL_LIGHTS) and EXP_FOG.
// The lit program works out colour, ambient and sun light per vertex (exact on flat faces, and
// the city is flat faces): per pixel it only adds the sun where shadows may fall, the point
// lights and fog.
// LIT_PROGRAM and DECAL_PROGRAM choose what the vertex stage hands on; the depth program takes
// neither.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_model0;
layout(location = 5) in vec4 a_model1;
layout(location = 6) in vec4 a_model2;
layout(location = 7) in vec4 a_model3;
layout(location = 8) in vec4 a_pivot;  // merged geometry: the object's centre, its palette slot
uniform mat4 u_view_proj;
uniform vec3 u_camera_pos;
uniform float u_cull_distance;
#ifdef DECAL_PROGRAM
out vec3 v_world;
out vec3 v_normal;
#endif
#ifdef LIT_PROGRAM
#ifdef PALETTE
uniform vec4 u_palette_color[32];
uniform vec3 u_palette_emission[32];
#else
uniform vec4 u_color;
uniform vec3 u_emission;
#endif
// rgb: the colour with ambient light (and emission when untextured); a: alpha.
out vec4 v_lit;
#ifndef UNLIT
uniform vec3 u_ambient;
uniform vec3 u_sun_dir;    // towards the sun
uniform vec3 u_sun_color;  // zero without a sun
uniform int u_two_sided;
uniform vec3 u_camera_forward;
uniform vec2 u_fog;  // scale and offset of the view depth
// The fog coordinate: affine in the view depth, so interpolating it is exact on any triangle,
// where a distance worked out per vertex would be wrong across the city's long faces.
out float v_fog;
#ifdef PIXEL_LIGHTS
out vec3 v_eye;  // from the camera
#endif
#ifdef SHADOWED
// rgb: the colour in full sun; a: cosine to the sun of the front face.
out vec4 v_sun;
#endif
#endif
#if defined(POINT_LIGHTS) && !defined(PIXEL_LIGHTS)
uniform vec4 u_point_pos[4];  // xyz position, w range
uniform vec3 u_point_color[4];
uniform int u_point_count;
#endif
#ifdef PIXEL_LIGHTS
out vec3 v_normal;
out vec3 v_base;
#endif
#ifdef TEXTURED
uniform vec4 u_uv_st;  // scale, offset; a flipped picture has them flipped too
out vec2 v_uv;
#endif
#ifdef SHADOWED
uniform mat4 u_light_vp;  // into shadow map texture space
out vec3 v_shadow;
#endif
#endif
void main() {
#ifdef STATIC_GEOMETRY
    // Merged geometry carries each object's centre as its pivot, so a per-layer cull distance
    // still removes whole objects.
    vec4 world = vec4(a_position, 1.0);
    vec3 pivot = a_pivot.xyz;
    vec3 normal = a_normal;
#else
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    vec3 pivot = model[3].xyz;
    // Inverse transpose of a rotation-and-scale matrix without the inverse: divide by the
    // squared column lengths.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz),
                   dot(model[2].xyz, model[2].xyz));
    vec3 normal = mat3(model) * (a_normal / max(s2, vec3(1e-12)));
#endif
    if (u_cull_distance > 0.0 && distance(pivot, u_camera_pos) > u_cull_distance) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
#ifdef DECAL_PROGRAM
    v_world = world.xyz;
    v_normal = normal;
#endif
#ifdef LIT_PROGRAM
#ifdef PALETTE
    int slot = int(a_pivot.w + 0.5);
    vec4 base = u_palette_color[slot];
    vec3 emission = u_palette_emission[slot];
#else
    vec4 base = u_color;
    vec3 emission = u_emission;
#endif
#ifdef VERTEX_COLOR
    base *= a_color;
#endif
#ifdef TEXTURED
    // The texture multiplies the light, not the emission, which the fragment stage adds.
    emission = vec3(0.0);
    v_uv = a_uv * u_uv_st.xy + u_uv_st.zw;
#endif
#ifdef UNLIT
    v_lit = vec4(base.rgb + emission, base.a);
#else
    vec3 n = normalize(normal);
    float ndl = dot(n, u_sun_dir);
    vec3 eye = world.xyz - u_camera_pos;
    v_fog = dot(eye, u_camera_forward) * u_fog.x + u_fog.y;
#ifdef PIXEL_LIGHTS
    v_eye = eye;
#endif
#ifdef SHADOWED
    v_lit = vec4(base.rgb * u_ambient + emission, base.a);
    v_sun = vec4(base.rgb * u_sun_color, ndl);
#else
    // Unshadowed, the sun is all light the vertex works out. A two-sided face seen from behind
    // is lit on that side; which side the eye is on is the same at every corner of a flat face.
    if (u_two_sided == 1 && dot(n, eye) > 0.0) ndl = -ndl;
    v_lit = vec4(base.rgb * (u_ambient + u_sun_color * max(ndl, 0.0)) + emission, base.a);
#endif
#endif
#ifdef PIXEL_LIGHTS
    v_normal = n;
    v_base = base.rgb;
#elif defined(POINT_LIGHTS)
    vec3 points = vec3(0.0);
    for (int i = 0; i < u_point_count; ++i) {
        vec3 d = u_point_pos[i].xyz - world.xyz;
        float dist = length(d);
        float att = clamp(1.0 - dist / u_point_pos[i].w, 0.0, 1.0);
        points += u_point_color[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
    }
    v_lit.rgb += base.rgb * points;
#endif
#ifdef SHADOWED
    v_shadow = (u_light_vp * world).xyz;
#endif
#endif
    gl_Position = u_view_proj * world;
}
)";

// Adds to the vertex colour what must be decided per pixel, in a fixed order: sun and point
// lights, then the texture, then emission, so that the texture does not darken it, and fog last.
// Points outside the shadow map count as lit. The depth bias grows from 0.0008 for a face turned
// to the sun to 0.0038 at a grazing angle, which keeps surfaces from shadowing themselves. Point
// lights fade with the square of the remaining range: at half range a quarter is left.
const char* const kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec4 v_lit;
#ifndef UNLIT
in float v_fog;
#ifdef SHADOWED
in vec4 v_sun;
#endif
uniform vec3 u_fog_color;
#endif
#ifdef PIXEL_LIGHTS
uniform vec3 u_camera_pos;
in vec3 v_eye;
in vec3 v_normal;
in vec3 v_base;
uniform vec4 u_point_pos[4];  // xyz position, w range
uniform vec3 u_point_color[4];
uniform int u_point_count;
#endif
#ifdef TEXTURED
in vec2 v_uv;
uniform sampler2D u_tex;
uniform vec3 u_emission;
#endif
#ifdef SHADOWED
in vec3 v_shadow;
uniform sampler2DShadow u_shadow_map;
#endif
out vec4 o_color;

float SunShadow(float ndl) {
#ifdef SHADOWED
    vec3 p = v_shadow;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float ref = p.z - (0.0008 + 0.003 * (1.0 - clamp(ndl, 0.0, 1.0)));
    // One linear-filtered comparison already blends a 2 × 2 texel footprint.
    return texture(u_shadow_map, vec3(p.xy, ref));
#else
    return 1.0;
#endif
}

void main() {
    vec3 rgb = v_lit.rgb;
    float alpha = v_lit.a;
#ifdef SHADOWED
    // Back faces of double-sided surfaces face the other way.
    float ndl = gl_FrontFacing ? v_sun.a : -v_sun.a;
    rgb += v_sun.rgb * (max(ndl, 0.0) * SunShadow(ndl));
#endif
#ifdef PIXEL_LIGHTS
    vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
    vec3 world = v_eye + u_camera_pos;
    vec3 points = vec3(0.0);
    for (int i = 0; i < u_point_count; ++i) {
        vec3 d = u_point_pos[i].xyz - world;
        float dist = length(d);
        float att = clamp(1.0 - dist / u_point_pos[i].w, 0.0, 1.0);
        points += u_point_color[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
    }
    rgb += v_base * points;
#endif
#ifdef TEXTURED
    vec4 t = texture(u_tex, v_uv);
    rgb = rgb * t.rgb + u_emission;
    alpha *= t.a;
#endif
#ifndef UNLIT
#ifdef EXP_FOG
    float fog = 1.0 - exp(-v_fog * v_fog);
#else
    float fog = clamp(v_fog, 0.0, 1.0);
#endif
    rgb = mix(rgb, u_fog_color, fog);
#endif
    o_color = vec4(rgb, alpha);
}
)";

// Projects a picture onto geometry drawn again with DECAL_PROGRAM, which supplies v_world and
// v_normal. Pixels behind the projector or outside its clip box are discarded, and so are faces
// turned away or nearly edge-on: a face square to the projector gives a dot product of -1 and
// passes, an edge-on one gives 0 and does not. The projected point (-1, 1) reads uv (0, 0), the
// centre (0.5, 0.5). Sun and ambient light are applied, but neither shadows nor fog.
const char* const kDecalFragment = R"(#version 300 es
precision highp float;
in vec3 v_world;
in vec3 v_normal;
uniform mat4 u_decal_vp;
uniform vec3 u_decal_forward;
uniform sampler2D u_decal_tex;
uniform vec4 u_decal_color;
uniform int u_flip_v;
uniform vec3 u_ambient;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
out vec4 o_color;
void main() {
    vec4 p = u_decal_vp * vec4(v_world, 1.0);
    vec3 q = p.xyz / p.w;
    if (p.w <= 0.0 || any(greaterThan(abs(q), vec3(1.0)))) discard;
    vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
    // Only surfaces facing the projector take the picture.
    if (dot(n, u_decal_forward) > -0.05) discard;
    vec2 uv = vec2(q.x * 0.5 + 0.5, 0.5 - q.y * 0.5);
    if (u_flip_v == 1) uv.y = 1.0 - uv.y;
    vec4 c = texture(u_decal_tex, uv) * u_decal_color;
    vec3 light = u_ambient + u_sun_color * max(dot(n, u_sun_dir), 0.0);
    o_color = vec4(c.rgb * light, c.a);
}
)";

// Depth is written by the rasteriser, so there is nothing to compute. No inputs are declared,
// which fits the mesh vertex stage without LIT_PROGRAM or DECAL_PROGRAM. Texture alpha plays no
// part, so whole triangles are written.
const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Draws one triangle larger than the screen: vertices 0, 1 and 2 give uv (0, 0), (2, 0) and (0,
// 2), or (-1, -1), (3, -1) and (-1, 3) in clip space. The visible part has uv from 0 to 1, with no
// diagonal seam. Its depth is that of the far plane, so a depth test left on has to accept
// equality with a cleared buffer.
const char* const kFullscreenVertex = R"(#version 300 es
out vec2 v_uv;
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = p;
    v_ndc = p * 2.0 - 1.0;
    gl_Position = vec4(v_ndc, 1.0, 1.0);
}
)";

// The view ray is affine in screen position, so the vertex stage works it out and the
// fragment stage only normalises: the sky costs little per pixel on software rasterisers.
const char* const kSkyVertex = R"(#version 300 es
uniform mat4 u_inv_view_proj;
out vec3 v_dir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 a = u_inv_view_proj * vec4(p, -1.0, 1.0);
    vec4 b = u_inv_view_proj * vec4(p, 1.0, 1.0);
    v_dir = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Blends from the horizon to the top or ground colour by the square root of the height, so most of
// the change lies near the horizon: a height of 0.25 is already halfway. The sun is the sum of two
// powers of the cosine to it: 512 + 256 + 32 = 800 for the sharp disc and 8 + 4 = 12 for the faint
// glow. Three degrees off the sun, the disc term is down to about a third.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 v_dir;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_sun_disc;
out vec4 o_color;
void main() {
    vec3 dir = normalize(v_dir);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(u_horizon, u_top, sqrt(h)) : mix(u_horizon, u_ground, sqrt(-h));
    if (u_sun_disc > 0.0) {
        // Powers by squaring: pow() is dear on software rasterisers and this runs on every sky pixel.
        float s2 = max(dot(dir, u_sun_dir), 0.0);
        s2 *= s2;
        float s4 = s2 * s2, s8 = s4 * s4;
        float s32 = s8 * s8;
        s32 *= s32;
        float s256 = s32 * s32;
        s256 *= s256;
        s256 *= s256;
        float s512 = s256 * s256;
        c += u_sun_color * u_sun_disc * (s512 * s256 * s32 * 4.0 + s8 * s4 * 0.15);
    }
    o_color = vec4(c, 1.0);
}
)";

// Averages four taps around the pixel and, from a threshold of 0 upwards, keeps only the bright
// part. All channels are scaled by one factor, so the hue survives: with a brightness of 0.9 and a
// threshold of 0.6 the factor is 0.3 / 0.9, a third. The 1e-4 prevents a division by zero on
// black.
const char* const kDownsampleFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;
uniform float u_threshold;  // below 0: plain copy
out vec4 o_color;
void main() {
    vec3 c = vec3(0.0);
    c += texture(u_source, v_uv + u_texel * vec2(-0.5, -0.5)).rgb;
    c += texture(u_source, v_uv + u_texel * vec2(0.5, -0.5)).rgb;
    c += texture(u_source, v_uv + u_texel * vec2(-0.5, 0.5)).rgb;
    c += texture(u_source, v_uv + u_texel * vec2(0.5, 0.5)).rgb;
    c *= 0.25;
    if (u_threshold >= 0.0) {
        float bright = max(c.r, max(c.g, c.b));
        float k = max(bright - u_threshold, 0.0) / max(bright, 1e-4);
        c *= k;
    }
    o_color = vec4(c, 1.0);
}
)";

// One direction of a separable Gaussian blur with nine taps; a full blur takes one pass with a
// horizontal step and one with a vertical step. The centre weight plus twice the other four comes
// to 1, so brightness is kept. Changing one weight means rebalancing the rest.
const char* const kBlurFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_step;  // texel offset between taps, direction included
out vec4 o_color;
void main() {
    const float w0 = 0.227027, w1 = 0.1945946, w2 = 0.1216216, w3 = 0.054054, w4 = 0.016216;
    vec3 c = texture(u_source, v_uv).rgb * w0;
    c += (texture(u_source, v_uv + u_step).rgb + texture(u_source, v_uv - u_step).rgb) * w1;
    c += (texture(u_source, v_uv + u_step * 2.0).rgb + texture(u_source, v_uv - u_step * 2.0).rgb) * w2;
    c += (texture(u_source, v_uv + u_step * 3.0).rgb + texture(u_source, v_uv - u_step * 3.0).rgb) * w3;
    c += (texture(u_source, v_uv + u_step * 4.0).rgb + texture(u_source, v_uv - u_step * 4.0).rgb) * w4;
    o_color = vec4(c, 1.0);
}
)";

const char* const kCompositeFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
uniform sampler2D u_scene;
uniform sampler2D u_depth;
uniform sampler2D u_blurred;
uniform sampler2D u_bloom;
uniform int u_use_dof;
uniform int u_use_bloom;
uniform float u_aberration;
uniform float u_bloom_intensity;
uniform vec2 u_clip;       // near, far
uniform vec2 u_focus;      // distance, range
uniform int u_orthographic;
out vec4 o_color;
float LinearDepth(float d) {
    float z = d * 2.0 - 1.0;
    float n = u_clip.x, f = u_clip.y;
    if (u_orthographic == 1) return n + (z * 0.5 + 0.5) * (f - n);
    return 2.0 * f * n / ((f + n) - z * (f - n));
}
void main() {
    vec3 c;
    if (u_aberration > 0.0) {
        vec2 off = (v_uv - 0.5) * u_aberration * 2.0;
        c = vec3(texture(u_scene, v_uv + off).r, texture(u_scene, v_uv).g, texture(u_scene, v_uv - off).b);
    } else {
        c = texture(u_scene, v_uv).rgb;
    }
    if (u_use_dof == 1) {
        float depth = LinearDepth(texture(u_depth, v_uv).r);
        float blur = clamp(abs(depth - u_focus.x) / max(u_focus.y, 1e-3), 0.0, 1.0);
        c = mix(c, texture(u_blurred, v_uv).rgb, blur);
    }
    if (u_use_bloom == 1) c += texture(u_bloom, v_uv).rgb * u_bloom_intensity;
    o_color = vec4(c, 1.0);
}
)";

// There is no model matrix, so positions must already be in the space u_view_proj expects.
// Locations 1 and 2 are uv and colour here but normal and uv in the mesh shader, so a mesh VAO
// does not fit.
const char* const kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_view_proj * vec4(a_position, 1.0);
}
)";

// Mode 2 takes only alpha from the texture and the colour from the vertex. Mode 3 needs no
// texture: opacity falls with the square of the distance left to the rim, so halfway out a quarter
// remains and the corners are clear. Any other mode draws the plain vertex colour.
const char* const kSpriteFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform int u_mode;    // 0 colour, 1 texture, 2 alpha mask (glyphs), 3 soft disc
uniform int u_flip_v;
out vec4 o_color;
void main() {
    vec2 uv = u_flip_v == 1 ? vec2(v_uv.x, 1.0 - v_uv.y) : v_uv;
    if (u_mode == 1) {
        o_color = texture(u_tex, uv) * v_color;
    } else if (u_mode == 2) {
        o_color = vec4(v_color.rgb, v_color.a * texture(u_tex, uv).a);
    } else if (u_mode == 3) {
        float r = length(v_uv * 2.0 - 1.0);
        float k = clamp(1.0 - r, 0.0, 1.0);
        o_color = vec4(v_color.rgb, v_color.a * k * k);
    } else {
        o_color = v_color;
    }
}
)";

}  // namespace engine::gles::shaders
