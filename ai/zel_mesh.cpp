/*
 * Turns the children of one object into a network of way points and answers queries on it.
 * Generate lists the children as agents, gives each a box on one layer, then either reads a kept
 * bake or casts rays between agents to link those in sight and starts the route search. The
 * closest-point queries read only allAgents, so they find nothing until it is filled. Agents are
 * matched by their object, or by the code ending their name when a bud string is turned back into
 * agents.
 */
#include "ai/zel_mesh.h"

#include <algorithm>
#include <sstream>

#include "engine/core/cache_file.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace ai {

using ZelMesh_API::routeInfo;
using ZelMesh_API::ZelMeshAgent;

namespace {
// Nothing farther than this from a query is a nearest way point, metres.
constexpr float kClosestReach = 1000;
// Longest neighbour ray, metres.
constexpr float kSightReach = 200;
// Rounding allowance when ruling a ray out by distance alone, metres.
constexpr float kReachSlack = 1;
constexpr std::string_view kNoClosest =
    "Can not find any closest point! Make sure you have generated Zel Mesh!";

// Compares the object alone, so a copied agent still matches its source whatever its neighbour
// list holds.
bool Same(const ZelMeshAgent& a, const ZelMeshAgent& b) {
    return a.me.get() == b.me.get();
}

std::string NameOf(const ZelMeshAgent& a) {
    return a.me ? a.me->name : std::string();
}

std::string Text(engine::Vec3 v) {
    std::ostringstream s;
    s << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    return s.str();
}
}  // namespace

// The routes hold their own copies of the agents, so remapping ZelMesh::allAgents does not reach
// them.
void ZelMesh_BakedData::RemapRefs(const engine::RefRemap& remap) {
    for (routeInfo& route : allRoutes)
        for (ZelMeshAgent& agent : route.nodes) {
            remap.Apply(agent.me);
            for (auto& n : agent.neighbours) remap.Apply(n);
        }
}

void ZelMesh::RemapRefs(const engine::RefRemap& remap) {
    for (ZelMeshAgent& agent : allAgents) {
        remap.Apply(agent.me);
        for (auto& n : agent.neighbours) remap.Apply(n);
    }
    remap.Apply(mmBD);
}

engine::Transform* ZelMesh::FindClosestTransform(engine::Vec3 position) const {
    float best = kClosestReach;
    const ZelMeshAgent* found = nullptr;
    for (const ZelMeshAgent& agent : allAgents) {
        if (!agent.me)
            continue;
        const float d = (agent.me->transform().position() - position).Length();
        // The strict comparison keeps the earlier agent on a tie and leaves out one at exactly
        // kClosestReach.
        if (d < best) {
            best = d;
            found = &agent;
        }
    }
    if (!found) {
        engine::Log::Error(kNoClosest);
        return nullptr;
    }
    return &found->me->transform();
}

std::optional<ZelMeshAgent> ZelMesh::FindClosestPoint(engine::Vec3 position) const {
    engine::Transform* t = FindClosestTransform(position);
    if (!t)
        return std::nullopt;
    // Not null here: the transform came from an agent in allAgents, and the same list is searched
    // for its object.
    const ZelMeshAgent* agent = FindAgentFromTransform(&t->game_object());
    return ZelMeshAgent{agent->me, agent->neighbours};
}

void ZelMesh::Generate() {
    Generate(std::string());
}

void ZelMesh::Generate(const std::string& cache_folder) {
    engine::Log::Info("Creating ZEL~MESH!");
    engine::Layers& layers = world().layers();
    const int layer = layers.NameToLayer(kZelMeshLayerName);
    if (layer < 0) {
        engine::Log::Error("Please create layer ZelMeshLayer in layers");
        return;
    }
    // The agents are only for sight: nothing collides with them.
    for (int other = 0; other < engine::Layers::kCount; ++other)
        layers.SetCollides(layer, other, false);
    // A missing layer has already returned, with the agents of an earlier run still in place.
    allAgents.clear();
    const std::vector<engine::GameObject*> children = transform().children();
    for (size_t i = 0; i < children.size(); ++i) {
        engine::GameObject& child = *children[i];
        allAgents.push_back({&child, {}});
        child.name = std::string(kAgentPrefix) + std::to_string(i);
        child.layer = layer;
        if (!child.GetComponent<engine::BoxCollider>())
            child.AddComponent<engine::BoxCollider>();
        engine::Log::Debug("Complete one");
    }
    engine::Log::Info("Start  one" + std::to_string(children.size()));
    mmBD = game_object().GetComponent<ZelMesh_BakedData>();
    if (!mmBD)
        mmBD = &game_object().AddComponent<ZelMesh_BakedData>();
    constexpr size_t kFrom = 6, kTo = 7;
    // Index 7 must exist, so at least eight agents are needed; with fewer, neighbours are still
    // found but no route is searched.
    const bool routes = allAgents.size() > kTo;
    // Without a physics world nothing is seen: no bake worth keeping.
    const bool keep = routes && !cache_folder.empty() && world().Get<engine::PhysicsWorld>();
    // Zero stands for no bake: the path then stays empty, and both the load and the save below are
    // skipped.
    const std::uint64_t key = keep ? BakeKey(layer) : 0;
    const std::string path =
        key ? engine::CacheFilePath(cache_folder, key, ".routes") : std::string();
    if (!path.empty() && LoadBake(path, key))
        return;
    // Must follow the loop over the children: each call walks the whole of allAgents and can only
    // hit agents that already have their box.
    for (ZelMeshAgent& agent : allAgents) FindNeighbours(agent, layer);
    // Empties the routes of an earlier run before the search appends new ones.
    mmBD->InitializeBakeData();
    if (!routes) {
        engine::Log::Error("ZelMesh " + game_object().name + " has " +
                           std::to_string(allAgents.size()) +
                           " agents: no route from agent 6 to agent 7 baked");
        return;
    }
    FindRouteBetween(allAgents[kFrom], allAgents[kTo]);
    if (!path.empty())
        SaveBake(path, key);
}

void ZelMesh::FindNeighbours(ZelMeshAgent& agent, int layer) {
    engine::Log::Debug("start two");
    // Cleared before the physics check, so without a physics world the agent ends with no
    // neighbours, not stale ones.
    agent.neighbours.clear();
    auto* physics = world().Get<engine::PhysicsWorld>();
    if (!physics || !agent.me)
        return;
    // A ray starting inside the agent's own box would see that box first.
    auto* own = agent.me->GetComponent<engine::BoxCollider>();
    // Remembered so that a box that was already disabled stays disabled afterwards.
    const bool own_enabled = own && own->enabled();
    if (own_enabled)
        own->SetEnabled(false);
    const engine::Vec3 from = agent.me->transform().position();
    for (const ZelMeshAgent& other : allAgents) {
        if (&other == &agent || !other.me)
            continue;
        const engine::Vec3 to_other = other.me->transform().position() - from;
        // Only the nearest hit counts, and it must be the other's box: nothing past that box
        // matters, and most agents lie beyond the ray's reach altogether.
        float reach = kSightReach;
        if (const auto* box = other.me->GetComponent<engine::BoxCollider>()) {
            // Half the scaled box's diagonal is the radius of a sphere around its centre that
            // encloses it at any rotation.
            const float half_diagonal =
                0.5f * engine::Scale(box->size, other.me->transform().lossy_scale()).Length();
            const float distance =
                (other.me->transform().TransformPoint(box->center) - from).Length();
            // With a half diagonal of 2 m, a box centred 206 m away is skipped (206 − 2 − 1 = 203
            // > 200); one at 50 m gets a ray of 53 m.
            if (distance - half_diagonal - kReachSlack > kSightReach)
                continue;
            reach = std::min(reach, distance + half_diagonal + kReachSlack);
        }
        const engine::Vec3 d = to_other.Normalized();
        // Guards the formatting, which would otherwise build a string for every ray even with
        // debug logging off.
        if (engine::Log::DebugWanted())
            engine::Log::Debug("start two one" + Text(d));
        engine::RaycastHit hit;
        if (!physics->Raycast(from, d, reach, hit, rayCollisionLayers))
            continue;
        engine::Log::Debug("start two two");
        // A wall or a third agent in between is hit first and breaks the link; the hit object must
        // be the very agent aimed at.
        engine::GameObject* seen = hit.collider ? &hit.collider->game_object() : nullptr;
        if (seen && seen->layer == layer && seen == other.me.get())
            agent.neighbours.push_back(other.me);
    }
    if (own_enabled)
        own->SetEnabled(true);
    // Equal distances keep the order of allAgents. The entries can be dereferenced because empty
    // ones were passed over before the ray.
    std::stable_sort(agent.neighbours.begin(), agent.neighbours.end(),
                     [&](const auto& a, const auto& b) {
                         return (a->transform().position() - from).Length() <
                                (b->transform().position() - from).Length();
                     });
}

void ZelMesh::RemoveBakedData() {
    // Looked up on the object when the reference is empty, but not created: with no baked data
    // there is nothing to clear.
    if (!mmBD)
        mmBD = game_object().GetComponent<ZelMesh_BakedData>();
    if (mmBD)
        mmBD->RemoveData();
}

const ZelMeshAgent* ZelMesh::FindAgentFromTransform(const engine::GameObject* t) const {
    // The test on t keeps a null argument from matching an agent whose own reference is empty.
    for (const ZelMeshAgent& agent : allAgents)
        if (t && agent.me.get() == t)
            return &agent;
    return nullptr;
}

std::string ZelMesh::GetAgentCode(const ZelMeshAgent& agent) {
    const std::string name = NameOf(agent);
    return name.size() < 2 ? name : name.substr(name.size() - 2);
}

const ZelMeshAgent* ZelMesh::GetAgentByCode(std::string_view code) const {
    const std::string name = std::string(kAgentPrefix) + std::string(code);
    for (const ZelMeshAgent& agent : allAgents)
        if (NameOf(agent) == name)
            return &agent;
    return nullptr;
}

// "_312_4" splits into "_3", "12" and "_4", giving agent 3 with index 1, agent 12 also with index
// 1, and agent 4 with index 2. An odd last character is dropped. A pair naming no agent adds no
// entry, though its "_" still advances the index.
std::vector<ZelMesh::budData> ZelMesh::GenerateBudData(std::string_view bud) const {
    if (engine::Log::DebugWanted())
        engine::Log::Debug("Getting bud data from : " + std::string(bud));
    std::vector<budData> out;
    int index = 0;
    for (size_t i = 0; i + 1 < bud.size(); i += 2) {
        const std::string_view pair = bud.substr(i, 2);
        const bool one_digit = pair[0] == '_';
        if (one_digit)
            ++index;
        // The underscore is cut off because kAgentPrefix already ends in one; "_3" kept whole
        // would look for a name with two.
        const ZelMeshAgent* agent = GetAgentByCode(one_digit ? pair.substr(1) : pair);
        if (agent)
            out.push_back({index, *agent});
    }
    return out;
}

const ZelMesh::budData* ZelMesh::GetBudDataByAgent(const ZelMeshAgent& agent) const {
    for (const budData& entry : lastLoopBudData)
        if (Same(entry.agent, agent))
            return &entry;
    return nullptr;
}

// Visited comes first: an agent in the replayed bud but not yet visited is still notPresent. A
// visited one is ignore when the bud lists it, otherwise present. The pointers in visited must not
// be null.
choicesOfPresence ZelMesh::isValuePresentInNodes(
    const ZelMeshAgent& agent, const std::vector<const ZelMeshAgent*>& visited) const {
    const bool in_visited =
        std::any_of(visited.begin(), visited.end(), [&](auto* v) { return Same(*v, agent); });
    if (!in_visited)
        return choicesOfPresence::notPresent;
    if (!lastLoopBudData.empty() && GetBudDataByAgent(agent))
        return choicesOfPresence::ignore;
    return choicesOfPresence::present;
}

}  // namespace ai
