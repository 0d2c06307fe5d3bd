// The bake kept in the cache folder: the neighbour rays are most of what an area costs to load,
// and they see the same thing every run until the way points or the city change.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "ai/zel_mesh.h"
#include "engine/core/cache_file.h"
#include "engine/physics/collider.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace ai {

using ZelMesh_API::routeInfo;
using ZelMesh_API::ZelMeshAgent;

namespace {

// The lists match only when they hold the same objects in the same order: pointers are compared,
// not contents, and the form of equal with both ends given also fails on lists of different
// length.
bool SameAgents(const std::vector<engine::Ref<engine::GameObject>>& a,
                const std::vector<engine::Ref<engine::GameObject>>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.get() == y.get(); });
}

// Bumped whenever the rays, the route search or the layout below change.
constexpr engine::CacheFileKind kBakeFile{{'W', 'H', 'L', 'R', 'O', 'U', 'T', 'E'}, 1};

// Position, rotation and scale are all added, so an object that is moved, turned or resized is
// keyed by its new place and not by the one an older bake was made for.
void AddPlace(engine::CacheKey& key, const engine::Transform& t) {
    key.AddValue(t.position());
    key.AddValue(t.rotation());
    key.AddValue(t.lossy_scale());
}

// Adds what every shape has in common first, then the sizes of the one shape. The casts below are
// unchecked, so shape() must agree with the collider's real class. `meshes` is the caller's set
// and has to live through a whole key, or shared meshes would be summed again.
void AddCollider(engine::CacheKey& key, const engine::Collider& c,
                 std::unordered_set<const engine::TriangleMesh*>& meshes) {
    key.AddValue(c.shape());
    key.AddValue(c.is_trigger);
    key.AddValue(c.center);
    key.AddValue(c.game_object().layer);
    AddPlace(key, c.transform());
    switch (c.shape()) {
        case engine::ColliderShape::kBox:
            key.AddValue(static_cast<const engine::BoxCollider&>(c).size);
            break;
        case engine::ColliderShape::kSphere:
            key.AddValue(static_cast<const engine::SphereCollider&>(c).radius);
            break;
        case engine::ColliderShape::kCapsule: {
            const auto& capsule = static_cast<const engine::CapsuleCollider&>(c);
            key.AddValue(capsule.radius);
            key.AddValue(capsule.height);
            key.AddValue(capsule.direction);
            break;
        }
        case engine::ColliderShape::kMesh: {
            const auto* mesh = static_cast<const engine::MeshCollider&>(c).mesh.get();
            // The flag tells a collider with no mesh from one whose mesh was already summed. Of
            // two colliders sharing a mesh, the first adds true, the vertices and the indices, the
            // second just true after its own place.
            key.AddValue(mesh != nullptr);
            // A mesh shared by many colliders is summed once; its place is still summed each time.
            if (mesh && meshes.insert(mesh).second) {
                key.Add(mesh->vertices.data(), mesh->vertices.size() * sizeof(engine::Vec3));
                key.Add(mesh->indices.data(), mesh->indices.size() * sizeof(std::uint32_t));
            }
            break;
        }
    }
}

template <class T>
void AddLive(engine::CacheKey& key, const engine::World& world, engine::LayerMask layers,
             std::unordered_set<const engine::TriangleMesh*>& meshes) {
    // A collider counts only if the bit of its object's layer is set in `layers`; changes to one
    // the rays cannot hit leave the key alone, and the bake stays usable.
    for (const engine::Component* c : world.LiveOfType<T>())
        if (c && (engine::MaskOf(c->game_object().layer) & layers))
            AddCollider(key, static_cast<const T&>(*c), meshes);
}

}  // namespace

// Gathers what the bake depends on: the layer, the rays' mask, the agents' places in list order
// and the colliders on the rays' layers. The order of the agents matters because the file names
// them by index. Each agent's `me` must be set, as it is dereferenced unchecked.
std::uint64_t ZelMesh::BakeKey(int layer) const {
    engine::CacheKey key(kBakeFile);
    key.AddValue(layer);
    key.AddValue(rayCollisionLayers);
    key.AddValue(static_cast<std::uint64_t>(allAgents.size()));
    for (const ZelMeshAgent& agent : allAgents) AddPlace(key, agent.me->transform());
    // The agents' own boxes are on the rays' layers: they are among the colliders summed here.
    std::unordered_set<const engine::TriangleMesh*> meshes;
    AddLive<engine::BoxCollider>(key, world(), rayCollisionLayers, meshes);
    AddLive<engine::SphereCollider>(key, world(), rayCollisionLayers, meshes);
    AddLive<engine::CapsuleCollider>(key, world(), rayCollisionLayers, meshes);
    AddLive<engine::MeshCollider>(key, world(), rayCollisionLayers, meshes);
    return key.value();
}

// Everything is read into locals and checked before the network is touched, so a return of false
// leaves allAgents and mmBD as they were and the caller can still bake. The neighbours are
// appended, not replaced: the agents' lists should be empty on entry, and mmBD must be set.
bool ZelMesh::LoadBake(const std::string& path, std::uint64_t key) {
    const std::optional<std::string> bytes = engine::ReadCacheFile(path, kBakeFile, key);
    if (!bytes)
        return false;
    engine::CacheReader in(*bytes);
    const std::uint64_t agents = allAgents.size();
    std::uint64_t count = 0;
    std::vector<std::vector<std::uint32_t>> sight;
    if (!in.Get(count) || count != agents)
        return false;
    for (std::uint64_t a = 0; a < agents; ++a) {
        std::uint64_t n = 0;
        if (!in.GetCount(n, sizeof(std::uint32_t)))
            return false;
        sight.emplace_back(n);
        // Indices are checked here because they are used on allAgents unchecked further down: with
        // 8 agents, 7 is accepted and 8 rejects the file.
        for (std::uint32_t& i : sight.back())
            if (!in.Get(i) || i >= agents)
                return false;
    }
    std::uint64_t routes = 0;
    if (!in.GetCount(routes, sizeof(std::uint64_t)))
        return false;
    struct StoredRoute {
        std::vector<std::uint32_t> nodes;
        float distance = 0;
        std::string code;
    };
    std::vector<StoredRoute> stored(routes);
    for (StoredRoute& route : stored) {
        std::uint64_t n = 0;
        if (!in.GetCount(n, sizeof(std::uint32_t)))
            return false;
        route.nodes.resize(n);
        for (std::uint32_t& i : route.nodes)
            if (!in.Get(i) || i >= agents)
                return false;
        if (!in.Get(route.distance) || !in.GetText(route.code))
            return false;
    }
    // Bytes left over mean the file was not laid out as it was just read, so it is refused even
    // though each value passed.
    if (!in.done())
        return false;
    // The neighbours go in before the routes, since each route node below is a copy of a whole
    // agent, neighbours included. The other way round the copies would have empty lists, and
    // SameAgents would stop a later SaveBake.
    for (size_t a = 0; a < allAgents.size(); ++a)
        for (std::uint32_t i : sight[a]) allAgents[a].neighbours.push_back(allAgents[i].me);
    mmBD->InitializeBakeData();
    for (const StoredRoute& s : stored) {
        routeInfo route;
        for (std::uint32_t i : s.nodes) route.nodes.push_back(allAgents[i]);
        route.routeDistance = s.distance;
        route.routeCode = s.code;
        mmBD->allRoutes.push_back(std::move(route));
    }
    return true;
}

// Writes values in exactly the order LoadBake reads them, object references turned into indices.
// For three agents where the first sees the other two, the file begins 3, then 2, 1, 2. All of it
// is collected in `out` first, so an early return writes no file at all. mmBD must be set.
void ZelMesh::SaveBake(const std::string& path, std::uint64_t key) const {
    // If one object stood in the list twice, emplace would keep its first index.
    std::unordered_map<const engine::GameObject*, std::uint32_t> index;
    for (size_t a = 0; a < allAgents.size(); ++a)
        index.emplace(allAgents[a].me.get(), static_cast<std::uint32_t>(a));
    engine::CacheWriter out;
    out.Put(static_cast<std::uint64_t>(allAgents.size()));
    for (const ZelMeshAgent& agent : allAgents) {
        out.Put(static_cast<std::uint64_t>(agent.neighbours.size()));
        for (const auto& n : agent.neighbours) {
            const auto it = index.find(n.get());
            // A neighbour outside allAgents has no index; leaving it out would load back a
            // different network, so the whole save is given up.
            if (it == index.end())
                return;
            out.Put(it->second);
        }
    }
    out.Put(static_cast<std::uint64_t>(mmBD->allRoutes.size()));
    for (const routeInfo& route : mmBD->allRoutes) {
        out.Put(static_cast<std::uint64_t>(route.nodes.size()));
        for (const ZelMeshAgent& node : route.nodes) {
            // A route holds the agents as the search met them, neighbours and all: a node that
            // is not one of them as they stand cannot be told by its index.
            const auto it = index.find(node.me.get());
            if (it == index.end() || !SameAgents(allAgents[it->second].neighbours, node.neighbours))
                return;
            out.Put(it->second);
        }
        out.Put(route.routeDistance);
        out.PutText(route.routeCode);
    }
    engine::WriteCacheFile(path, kBakeFile, key, out.bytes());
}

}  // namespace ai
