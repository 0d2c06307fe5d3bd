#include "engine/bullet/bullet_mesh_cache.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/bullet/bullet_gridded_mesh.h"
#include "engine/core/checksum.h"

namespace engine::bullet {
namespace {

// Bumped whenever the layout below or the way the parts are built changes.
constexpr std::uint32_t kFormat = 1;
constexpr char kMagic[8] = {'W', 'H', 'L', 'S', 'H', 'A', 'P', 'E'};
constexpr int kFewestCachedTriangles = 256;

// The bytes, then their count, so two runs that only split differently never sum alike.
class SizedChecksum {
public:
    void Add(const void* data, size_t size) {
        sum_.AddBytes(data, size);
        sum_.AddWord(size);
    }
    std::uint64_t value() const { return sum_.value(); }

private:
    engine::Checksum sum_;
};

std::uint64_t KeyOf(const TriangleMesh& mesh) {
    SizedChecksum key;
    key.Add(mesh.vertices.data(), mesh.vertices.size() * sizeof(Vec3));
    key.Add(mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
    return key.value();
}

// The parts in the machine's own byte order: a file from another build fails the header.
struct Header {
    char magic[8];
    std::uint32_t format;
    std::int32_t bullet_version;
    std::uint64_t key;
    std::uint64_t payload_size;
    std::uint64_t payload_checksum;
};

class Writer {
public:
    template <class T>
    void Put(const T& value) {
        Raw(&value, sizeof value);
    }
    template <class T>
    void PutArray(const btAlignedObjectArray<T>& a) {
        Put(static_cast<std::uint64_t>(a.size()));
        if (a.size() > 0)
            Raw(&a[0], sizeof(T) * static_cast<size_t>(a.size()));
    }
    const std::string& bytes() const { return bytes_; }

private:
    void Raw(const void* data, size_t size) { bytes_.append(static_cast<const char*>(data), size); }
    std::string bytes_;
};

class Reader {
public:
    Reader(const char* data, size_t size) : at_(data), end_(data + size) {}
    template <class T>
    bool Get(T& value) {
        return Raw(&value, sizeof value);
    }
    template <class T>
    bool GetArray(btAlignedObjectArray<T>& a) {
        std::uint64_t n = 0;
        if (!Get(n) || n > static_cast<std::uint64_t>(end_ - at_) / sizeof(T))
            return false;
        // The nodes are plain data: filling them only to copy over them was wasted.
        a.resizeNoInitialize(static_cast<int>(n));
        return n == 0 || Raw(&a[0], sizeof(T) * n);
    }
    bool done() const { return at_ == end_; }
    size_t left() const { return static_cast<size_t>(end_ - at_); }

private:
    bool Raw(void* out, size_t size) {
        if (static_cast<size_t>(end_ - at_) < size)
            return false;
        std::memcpy(out, at_, size);
        at_ += size;
        return true;
    }
    const char* at_;
    const char* end_;
};

// A tree that can write its nodes out and take them back: the same nodes give the same queries.
class StoredTree final : public btOptimizedBvh {
public:
    void Write(Writer& w) const {
        w.Put(m_bvhAabbMin);
        w.Put(m_bvhAabbMax);
        w.Put(m_bvhQuantization);
        w.Put(m_curNodeIndex);
        w.Put(m_useQuantization);
        w.Put(m_traversalMode);
        w.Put(m_subtreeHeaderCount);
        w.PutArray(m_leafNodes);
        w.PutArray(m_contiguousNodes);
        w.PutArray(m_quantizedLeafNodes);
        w.PutArray(m_quantizedContiguousNodes);
        w.PutArray(m_SubtreeHeaders);
    }
    bool Read(Reader& r, int triangles) {
        if (!(r.Get(m_bvhAabbMin) && r.Get(m_bvhAabbMax) && r.Get(m_bvhQuantization) &&
              r.Get(m_curNodeIndex) && r.Get(m_useQuantization) && r.Get(m_traversalMode) &&
              r.Get(m_subtreeHeaderCount) && r.GetArray(m_leafNodes) &&
              r.GetArray(m_contiguousNodes) && r.GetArray(m_quantizedLeafNodes) &&
              r.GetArray(m_quantizedContiguousNodes) && r.GetArray(m_SubtreeHeaders)))
            return false;
        // A tree of n triangles has 2n-1 nodes.
        const int held =
            m_useQuantization ? m_quantizedContiguousNodes.size() : m_contiguousNodes.size();
        return m_curNodeIndex == 2 * triangles - 1 && m_curNodeIndex <= held;
    }
    void BuildRayGrid(MeshRayGrid& grid) const {
        grid.Build(*this, m_useQuantization ? m_curNodeIndex : 0);
    }
};

void WriteEdges(Writer& w, const btTriangleInfoMap& edges) {
    w.Put(static_cast<std::uint64_t>(edges.size()));
    for (int i = 0; i < edges.size(); ++i) {
        w.Put(edges.getKeyAtIndex(i).getUid1());
        w.Put(*edges.getAtIndex(i));
    }
}

// A table of edges that reads its entries back into tables sized once: inserted one by one, they
// were grown and rehashed at every doubling. The tables end the same: a doubling stops at the
// same size, and each chain lists its entries newest first either way.
class StoredEdges final : public btTriangleInfoMap {
public:
    bool Read(Reader& r) {
        std::uint64_t n = 0;
        if (!r.Get(n) || n > r.left() / (sizeof(int) + sizeof(btTriangleInfo)))
            return false;
        if (n > 0) {
            int capacity = 1;
            while (static_cast<std::uint64_t>(capacity) < n) capacity *= 2;
            m_valueArray.reserve(capacity);
            m_keyArray.reserve(capacity);
            growTables(btHashInt(0));
        }
        for (std::uint64_t i = 0; i < n; ++i) {
            int key = 0;
            btTriangleInfo info;
            if (!r.Get(key) || !r.Get(info))
                return false;
            insert(key, info);
        }
        return true;
    }
};

std::string PathOf(std::uint64_t key, const std::string& folder) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.shape", static_cast<unsigned long long>(key));
    return (std::filesystem::path(folder) / name).string();
}

bool Load(const std::string& path, std::uint64_t key, int triangles, StoredTree& tree,
          StoredEdges& edges) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff length = in.tellg();
    if (length <= 0)
        return false;
    // Read over at once, so left unfilled.
    const auto bytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(length));
    in.seekg(0);
    if (!in.read(bytes.get(), length))
        return false;
    Header h{};
    if (static_cast<size_t>(length) < sizeof h)
        return false;
    std::memcpy(&h, bytes.get(), sizeof h);
    const char* payload = bytes.get() + sizeof h;
    const size_t size = static_cast<size_t>(length) - sizeof h;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.format != kFormat ||
        h.bullet_version != BT_BULLET_VERSION || h.key != key || h.payload_size != size)
        return false;
    SizedChecksum sum;
    sum.Add(payload, size);
    if (sum.value() != h.payload_checksum)
        return false;
    Reader r(payload, size);
    return tree.Read(r, triangles) && edges.Read(r) && r.done();
}

void Save(const std::string& folder, const std::string& path, std::uint64_t key,
          const StoredTree& tree, const btTriangleInfoMap& edges) {
    Writer w;
    tree.Write(w);
    WriteEdges(w, edges);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = kFormat;
    h.bullet_version = BT_BULLET_VERSION;
    h.key = key;
    h.payload_size = w.bytes().size();
    SizedChecksum sum;
    sum.Add(w.bytes().data(), w.bytes().size());
    h.payload_checksum = sum.value();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Written aside and renamed, so a game starting meanwhile never reads half a file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(w.bytes().data(), static_cast<std::streamsize>(w.bytes().size()));
        if (!out.flush())
            ec = std::make_error_code(std::errc::io_error);
    }
    if (ec || std::rename(temp.c_str(), path.c_str()) != 0)
        std::filesystem::remove(temp, ec);
}

// Hands Bullet the box its mesh shape would otherwise find for itself with one search of the
// triangles per face of the box. The same box in one pass: per axis the first corner reached
// furthest each way, then the shape's margin (0 while it is built) added and taken off, as Bullet
// does. A coordinate its search treats apart (beyond 1e18 or not finite) leaves it to Bullet.
void PremadeAabb(const TriangleMesh& m, btTriangleIndexVertexArray& array) {
    constexpr float kBound = 1e18f;
    if (m.indices.size() < 3)
        return;
    float lo[3] = {kBound, kBound, kBound}, hi[3] = {-kBound, -kBound, -kBound};
    for (size_t i = 0; i < m.indices.size() / 3 * 3; ++i) {
        const Vec3& v = m.vertices[m.indices[i]];
        const float p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            if (!(std::fabs(p[a]) < kBound))
                return;
            if (p[a] < lo[a])
                lo[a] = p[a];
            if (p[a] > hi[a])
                hi[a] = p[a];
        }
    }
    constexpr float kMargin = 0;
    array.setPremadeAabb(btVector3(lo[0] - kMargin, lo[1] - kMargin, lo[2] - kMargin),
                         btVector3(hi[0] + kMargin, hi[1] + kMargin, hi[2] + kMargin));
}

}  // namespace

std::string MeshCachePath(const TriangleMesh& mesh, const std::string& cache_folder) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.shape", static_cast<unsigned long long>(KeyOf(mesh)));
    return (std::filesystem::path(cache_folder) / name).string();
}

std::shared_ptr<MeshShape> MakeMeshShape(std::shared_ptr<const TriangleMesh> mesh,
                                         const std::string& cache_folder) {
    auto out = std::make_shared<MeshShape>();
    out->data = std::move(mesh);
    const TriangleMesh& m = *out->data;
    const int triangles = static_cast<int>(m.indices.size() / 3);
    // Bullet reads the arrays in place; `data` keeps them alive.
    out->array = std::make_unique<btTriangleIndexVertexArray>(
        triangles, reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())),
        static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(m.vertices.size()),
        const_cast<btScalar*>(&m.vertices[0].x), static_cast<int>(sizeof(Vec3)));
    PremadeAabb(m, *out->array);
    out->shape = std::make_unique<GriddedMeshShape>(out->array.get(), m, out->ray_grid);
    auto tree = std::make_unique<StoredTree>();
    auto edges = std::make_unique<StoredEdges>();
    // A small mesh builds quicker than its file opens: a city has dozens of ramps.
    const bool cached = !cache_folder.empty() && triangles >= kFewestCachedTriangles;
    const std::uint64_t key = cached ? KeyOf(m) : 0;
    const std::string path = cached ? PathOf(key, cache_folder) : std::string();
    if (!path.empty() && Load(path, key, triangles, *tree, *edges)) {
        out->edges = std::move(edges);
        out->shape->setOptimizedBvh(tree.get());
        out->shape->setTriangleInfoMap(out->edges.get());
    } else {
        tree = std::make_unique<StoredTree>();
        out->edges = std::make_unique<btTriangleInfoMap>();
        // As the shape builds its own tree.
        tree->build(out->array.get(), true, out->shape->getLocalAabbMin(),
                    out->shape->getLocalAabbMax());
        out->shape->setOptimizedBvh(tree.get());
        btGenerateInternalEdgeInfo(out->shape.get(), out->edges.get());
        if (!path.empty())
            Save(cache_folder, path, key, *tree, *out->edges);
    }
    tree->BuildRayGrid(out->ray_grid);
    out->tree = std::move(tree);
    return out;
}

}  // namespace engine::bullet
