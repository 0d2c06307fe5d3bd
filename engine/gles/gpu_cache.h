#pragma once
// GPU copies of meshes and textures, found through their backend_id slot and checked against the
// object's id, so a new object at a reused address never picks up a stale buffer. Entries whose
// object has gone are freed by Sweep.

#include <cstdint>
#include <vector>

#include "engine/gles/gl.h"
#include "engine/scene/handle.h"

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace engine::gles {

/// Interleaved vertex of every mesh buffer.
struct GpuVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
    float pivot[4];  // merged geometry: the object's centre, and its palette slot
};

/// Points the vertex attributes of the bound VAO at a GpuVertex buffer bound to GL_ARRAY_BUFFER.
void SetMeshAttributes();
/// Points attributes 4 … 7 at mat4 instances starting `offset` bytes into the bound buffer.
void SetInstanceAttributes(GLintptr offset);
/// Turns the per-instance arrays off and uses `model` for every vertex instead.
void SetConstantModel(const float* model);

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei index_count = 0;
    bool vertex_colors = false;  // some vertex is not white
};

struct GpuTexture {
    GLuint texture = 0;
    GLuint fbo = 0, depth = 0;  // render targets only
    int width = 0, height = 0;
    bool render_target = false;
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    /// The mesh's buffers, uploaded again when its version changed; null for an empty mesh.
    /// Valid until the next Get: copy it to keep it.
    const GpuMesh* Get(const Mesh& mesh);
    /// The texture, uploaded (or its target resized) when its version changed; valid until the
    /// next Get.
    const GpuTexture* Get(const Texture& texture);
    /// 1 × 1 white texture for untextured draws.
    GLuint white() const { return white_; }
    /// Frees what belonged to destroyed objects.
    void Sweep();
    int mesh_count() const;

private:
    struct MeshSlot {
        ObjectId id;
        Ref<Mesh> ref;
        uint64_t version = 0;
        GpuMesh gpu;
    };
    struct TextureSlot {
        ObjectId id;
        Ref<Texture> ref;
        uint64_t version = 0;
        GpuTexture gpu;
    };
    static void Free(GpuMesh& m);
    static void Free(GpuTexture& t);
    std::vector<MeshSlot> meshes_;
    std::vector<TextureSlot> textures_;
    std::vector<uint32_t> free_meshes_, free_textures_;
    GLuint white_ = 0;
};

/// Builds and fills a GpuMesh from vertex and index arrays (static batches use this too).
void UploadMesh(GpuMesh& gpu, const std::vector<GpuVertex>& vertices,
                const std::vector<uint32_t>& indices);

}  // namespace engine::gles
