/*
 * Keeps one GPU copy for each mesh or texture that is drawn and refreshes it when the object's
 * version number moves on. Both Get methods follow the same path: find or claim a slot, compare
 * versions, upload if they differ, and return a pointer into the slot vector. Slot numbers are
 * stored in the object's backend_id and start at 1, so 0 means no slot yet. The constructor,
 * destructor, Get and Sweep issue GL calls, so the context must be current for them.
 */
#include "engine/gles/gpu_cache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine::gles {
namespace {

// Rounds to nearest instead of truncating: 0.5 gives 127.5, which becomes 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

// The positions decide the vertex count. Normals, uvs and colours may be shorter or absent; the
// gaps are filled with an up normal, a zero uv and white, so the loop cannot read past their ends.
// The pivot stays zero here because it only matters for merged geometry.
std::vector<GpuVertex> Interleave(const Mesh& m) {
    std::vector<GpuVertex> out(m.positions.size());
    for (size_t i = 0; i < out.size(); ++i) {
        GpuVertex& v = out[i];
        Vec3 p = m.positions[i];
        Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3::Up();
        Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
        Color c = i < m.colors.size() ? m.colors[i] : Color::White();
        v = {{p.x, p.y, p.z},
             {n.x, n.y, n.z},
             {uv.x, uv.y},
             {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)},
             {0, 0, 0, 0}};
    }
    return out;
}

// Levels 1 and up of an RGBA8 image, each the 2×2 average of the one before. Made here because
// glGenerateMipmap on the software rasteriser compiles shaders: tens of milliseconds per
// texture, most of the first frame, against one or two for this.
void UploadMipLevels(int w, int h, const uint8_t* level0) {
    std::vector<uint8_t> above(level0, level0 + static_cast<size_t>(w) * h * 4), below;
    for (int level = 1; w > 1 || h > 1; ++level) {
        // Halves each side, rounding down but not below 1, until both are 1. A 5 × 3 image gives 2
        // × 1 and then 1 × 1. GL expects exactly these sizes; a chain with other sizes or a
        // missing level is incomplete and cannot be sampled with a mipmap filter.
        const int bw = std::max(1, w / 2), bh = std::max(1, h / 2);
        below.resize(static_cast<size_t>(bw) * bh * 4);
        for (int y = 0; y < bh; ++y) {
            // The clamp matters once a side has shrunk to 1: both rows (or columns) are then the
            // same one, and the average still has four terms. With an odd side the last row or
            // column is left out.
            const uint8_t* r0 = &above[static_cast<size_t>(std::min(2 * y, h - 1)) * w * 4];
            const uint8_t* r1 = &above[static_cast<size_t>(std::min(2 * y + 1, h - 1)) * w * 4];
            uint8_t* out = &below[static_cast<size_t>(y) * bw * 4];
            for (int x = 0; x < bw; ++x) {
                const int x0 = std::min(2 * x, w - 1) * 4, x1 = std::min(2 * x + 1, w - 1) * 4;
                // Adding 2 before dividing by 4 rounds to nearest: 10, 10, 11 and 11 sum to 42,
                // and 44 / 4 is 11. Without it each level would come out slightly darker.
                for (int c = 0; c < 4; ++c)
                    out[x * 4 + c] = static_cast<uint8_t>(
                        (r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) / 4);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, bw, bh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     below.data());
        // The level just made becomes the source of the next one. Swapping reuses both
        // allocations.
        above.swap(below);
        w = bw;
        h = bh;
    }
}

}  // namespace

void SetMeshAttributes() {
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(kAttrUv);
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          BufferOffset(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(kAttrPivot);
    glVertexAttribPointer(kAttrPivot, 4, GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(offsetof(GpuVertex, pivot)));
}

// A mat4 attribute takes four consecutive locations, one vec4 column each. Matrices are 64 bytes
// apart and columns 16, so with an offset of 128 the third column (i = 2) starts at byte 160. The
// divisor of 1 advances the matrix once per instance, not per vertex.
void SetInstanceAttributes(GLintptr offset) {
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(kAttrModel0 + i);
        glVertexAttribPointer(
            kAttrModel0 + i, 4, GL_FLOAT, GL_FALSE, 64,
            BufferOffset(static_cast<std::size_t>(offset) + static_cast<std::size_t>(i) * 16));
        glVertexAttribDivisor(kAttrModel0 + i, 1);
    }
}

// A disabled array makes the shader read the attribute's current value, which is set here column
// by column from 16 floats. The disabling is stored in the bound VAO, but the value belongs to the
// context and holds until it is set again.
void SetConstantModel(const float* model) {
    for (GLuint i = 0; i < 4; ++i) {
        glDisableVertexAttribArray(kAttrModel0 + i);
        glVertexAttrib4fv(kAttrModel0 + i, model + static_cast<std::size_t>(i) * 4);
    }
}

void UploadMesh(GpuMesh& gpu, const std::vector<GpuVertex>& vertices,
                const std::vector<uint32_t>& indices) {
    // The three names are made together, so the VAO alone tells whether they exist. A later upload
    // refills the same buffers.
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    SetMeshAttributes();
    // The element buffer binding is part of the VAO, so this must happen while the VAO is bound.
    // Unbinding the VAO at the end keeps later index buffer bindings from changing this mesh.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    gpu.index_count = static_cast<GLsizei>(indices.size());
    // The bitwise AND of the four bytes is 255 only if each of them is 255, so a white vertex with
    // alpha 254 also counts as coloured.
    gpu.vertex_colors = std::any_of(vertices.begin(), vertices.end(), [](const GpuVertex& v) {
        return (v.color[0] & v.color[1] & v.color[2] & v.color[3]) != 255;
    });
    glBindVertexArray(0);
}

GpuCache::GpuCache() {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
    for (auto& m : meshes_) Free(m.gpu);
    for (auto& t : textures_) Free(t.gpu);
    glDeleteTextures(1, &white_);
}

void GpuCache::Free(GpuMesh& m) {
    if (m.vao)
        glDeleteVertexArrays(1, &m.vao);
    if (m.vbo)
        glDeleteBuffers(1, &m.vbo);
    if (m.ibo)
        glDeleteBuffers(1, &m.ibo);
    // Clears the names so that a second Free does nothing and the next upload creates new objects.
    m = {};
}

void GpuCache::Free(GpuTexture& t) {
    if (t.texture)
        glDeleteTextures(1, &t.texture);
    if (t.fbo)
        glDeleteFramebuffers(1, &t.fbo);
    if (t.depth)
        glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

const GpuMesh* GpuCache::Get(const Mesh& mesh) {
    if (mesh.indices.empty() || mesh.positions.empty())
        return nullptr;
    uint32_t slot = mesh.backend_id;
    // A backend_id is only a hint. It is accepted if it lies within the vector and the slot still
    // carries this object's id; otherwise a swept slot is reused, or the vector grows. Growing can
    // move the slots, which is why an earlier result does not outlive the next Get.
    if (slot == 0 || slot > meshes_.size() || !(meshes_[slot - 1].id == mesh.id())) {
        if (!free_meshes_.empty()) {
            slot = free_meshes_.back();
            free_meshes_.pop_back();
        } else {
            meshes_.push_back({});
            slot = static_cast<uint32_t>(meshes_.size());
        }
        MeshSlot& s = meshes_[slot - 1];
        s.id = mesh.id();
        s.ref = Ref<Mesh>(const_cast<Mesh*>(&mesh));
        // Version 0 stands for nothing uploaded, so the comparison below uploads any mesh whose
        // own version is not 0.
        s.version = 0;
        const_cast<Mesh&>(mesh).backend_id = slot;
    }
    MeshSlot& s = meshes_[slot - 1];
    if (s.version != mesh.version()) {
        UploadMesh(s.gpu, Interleave(mesh), mesh.indices);
        s.version = mesh.version();
    }
    return &s.gpu;
}

const GpuTexture* GpuCache::Get(const Texture& tex) {
    if (tex.width() <= 0 || tex.height() <= 0)
        return nullptr;
    uint32_t slot = tex.backend_id;
    if (slot == 0 || slot > textures_.size() || !(textures_[slot - 1].id == tex.id())) {
        if (!free_textures_.empty()) {
            slot = free_textures_.back();
            free_textures_.pop_back();
        } else {
            textures_.push_back({});
            slot = static_cast<uint32_t>(textures_.size());
        }
        TextureSlot& s = textures_[slot - 1];
        s.id = tex.id();
        s.ref = Ref<Texture>(const_cast<Texture*>(&tex));
        s.version = 0;
        const_cast<Texture&>(tex).backend_id = slot;
    }
    TextureSlot& s = textures_[slot - 1];
    GpuTexture& g = s.gpu;
    // The render target flag is compared on its own, so switching it is noticed even at an
    // unchanged version. Wrap and filter settings are applied again only when the version moves. A
    // hit returns without touching GL state; a miss leaves this texture bound on the active unit.
    if (s.version == tex.version() && g.render_target == tex.is_render_target)
        return &g;
    // Has to be worked out before Free, which resets the stored size and flag. A change of kind
    // counts as a resize, so a former render target also loses its framebuffer and depth buffer.
    bool resized = g.width != tex.width() || g.height != tex.height() ||
                   g.render_target != tex.is_render_target;
    if (resized || !g.texture) {
        Free(g);
        glGenTextures(1, &g.texture);
    }
    g.width = tex.width();
    g.height = tex.height();
    g.render_target = tex.is_render_target;
    glBindTexture(GL_TEXTURE_2D, g.texture);
    GLint wrap = tex.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    GLint mag = tex.filter_linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    if (tex.is_render_target) {
        // Targets have only level 0, so the minifying filter must not be one that needs mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mag);
        // Storage and framebuffer are made only when the target is new or resized. A mere version
        // change updates the sampling settings and keeps the picture already drawn.
        if (resized || !g.fbo) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.width, g.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
            glGenFramebuffers(1, &g.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture,
                                   0);
            if (tex.depth_bits > 0) {
                glGenRenderbuffers(1, &g.depth);
                glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
                glRenderbufferStorage(
                    GL_RENDERBUFFER,
                    tex.depth_bits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, g.width,
                    g.height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                          g.depth);
            }
            // Binds framebuffer 0, not the one bound before, so a caller that was drawing into a
            // target has to bind it again.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        tex.filter_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Pixels are used only if their size is exactly width × height × 4 bytes. For new storage,
        // null allocates it without defined contents.
        const void* data = tex.pixels().size() == static_cast<size_t>(g.width) * g.height * 4
                               ? tex.pixels().data()
                               : nullptr;
        if (resized)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.width, g.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, data);
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            data);
        if (tex.filter_linear && data)
            UploadMipLevels(g.width, g.height, static_cast<const uint8_t*>(data));
        else if (tex.filter_linear)
            glGenerateMipmap(GL_TEXTURE_2D);
    }
    s.version = tex.version();
    const_cast<Texture&>(tex).backend_version = tex.version();
    return &g;
}

void GpuCache::Sweep() {
    for (size_t i = 0; i < meshes_.size(); ++i) {
        MeshSlot& s = meshes_[i];
        // An id index of 0 marks a free slot, so a slot already swept is not put on the free list
        // twice. Slots are emptied in place, not erased, since erasing would shift the numbers
        // that live objects hold in backend_id.
        if (s.id.index != 0 && !s.ref) {
            Free(s.gpu);
            s = {};
            free_meshes_.push_back(static_cast<uint32_t>(i + 1));
        }
    }
    for (size_t i = 0; i < textures_.size(); ++i) {
        TextureSlot& s = textures_[i];
        if (s.id.index != 0 && !s.ref) {
            Free(s.gpu);
            s = {};
            free_textures_.push_back(static_cast<uint32_t>(i + 1));
        }
    }
}

int GpuCache::mesh_count() const {
    int n = 0;
    for (const auto& m : meshes_) n += m.id.index != 0;
    return n;
}

}  // namespace engine::gles
