#pragma once
// GLSL ES 3.00 sources of the backend's programs.

namespace engine::gles::shaders {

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
