#pragma once
// The one place the OpenGL ES 3.0 header is included, with small helpers the backend shares.

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::gles {

/// Logs and clears any pending GL error; `where` names the call site. Returns true if there was
/// one.
bool CheckGlError(const char* where);

/// A byte offset into the bound buffer, in the pointer form GL's attribute and draw calls take.
inline const void* BufferOffset(std::size_t bytes) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): GL takes buffer offsets as pointers
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

/// Vertex attribute locations shared by every mesh program.
enum AttributeLocation : GLuint {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrUv = 2,
    kAttrColor = 3,
    kAttrModel0 = 4,  // 4 … 7: per-instance model matrix columns
    kAttrPivot = 8,
};

/// Texture units by purpose.
enum TextureUnit : GLint {
    kUnitMain = 0,
    kUnitShadow = 1,
    kUnitDecal = 2,
    kUnitDepth = 3,
    kUnitExtra = 4,
};

}  // namespace engine::gles
