#pragma once
// GLSL ES 3.00 sources of the backend's programs.

#include <string>

namespace engine::gles::shaders {

/// Bits that choose a variant of the mesh programs.
enum MeshVariant : int {
    kStaticGeometry = 1,  // merged world-space buffers instead of a model matrix
    kTextured = 2,
    kShadowed = 4,
    kVertexColor = 8,
    kPalette = 16,  // colour and emission by the vertex's palette slot (untextured merged geometry)
    kUnlit = 32,    // colour as it is: no light, shadow or fog
    kPointLights = 64,   // point lights reach the draw: added per vertex, or
    kPixelLights = 128,  // with this, per pixel
    kExpFog = 256,       // exponential fog instead of linear (or none)
};
constexpr int kMeshVariants = 512;
/// Whether `variant` is one the renderer may draw with: palettes only on untextured merged
/// geometry; unlit surfaces take no shadow, point light or fog.
constexpr bool IsMeshVariantUsed(int variant) {
    if ((variant & kPalette) && (!(variant & kStaticGeometry) || (variant & kTextured)))
        return false;
    if ((variant & kPixelLights) && !(variant & kPointLights))
        return false;
    return !(variant & kUnlit) || !(variant & (kShadowed | kPointLights | kExpFog));
}
/// `source` with the defines of `variant`, and `program` defined, after its version line.
std::string WithVariant(const char* source, int variant, const char* program);

/// Mesh vertex stage shared by the lit, decal and depth programs.
extern const char* const kMeshVertex;
extern const char* const kLitFragment;
extern const char* const kDecalFragment;
extern const char* const kDepthFragment;
/// Full-screen triangle from gl_VertexID; passes v_uv and v_ndc.
extern const char* const kFullscreenVertex;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kDownsampleFragment;
extern const char* const kBlurFragment;
extern const char* const kCompositeFragment;
/// Coloured, textured triangles: lines, trails, particles, flares, UI.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;

}  // namespace engine::gles::shaders
