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
};
constexpr int kMeshVariants = 32;
/// Whether `variant` is one the renderer builds and draws with.
constexpr bool IsMeshVariantUsed(int variant) {
    return !(variant & kPalette) || ((variant & kStaticGeometry) && !(variant & kTextured));
}
/// `source` with the defines of `variant` after its version line.
std::string WithVariant(const char* source, int variant);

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
