#pragma once
// The route network of one area: way points ("agents"), the children of the network's root, two
// of them neighbours when each sees the other along a ray. At run time it names the way point
// nearest a spot (the HUD's full reset); when the area is built it finds its neighbours and
// searches routes between two agents, keeping them in ZelMesh_BakedData.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/scene/layers.h"
#include "hud/road_network.h"

namespace ai {

namespace ZelMesh_API {

/// One way point and the way points it sees, nearest first.
struct ZelMeshAgent {
    engine::Ref<engine::GameObject> me;
    std::vector<engine::Ref<engine::GameObject>> neighbours;
};

/// One route found, start to target.
struct routeInfo {
    std::vector<ZelMeshAgent> nodes;
    /// Metres: straight lines between consecutive nodes.
    float routeDistance = 0;
    /// The nodes' agent codes in order.
    std::string routeCode;
};

}  // namespace ZelMesh_API

/// Name of the layer the agents are put on.
inline constexpr std::string_view kZelMeshLayerName = "ZelMeshLayer";
/// Agent i's object is named this followed by i.
inline constexpr std::string_view kAgentPrefix = "ZelMesh_Agent_";

class ZelMesh_BakedData : public engine::Cloneable<ZelMesh_BakedData> {
public:
    std::vector<ZelMesh_API::routeInfo> allRoutes;

    void InitializeBakeData() { allRoutes = {}; }
    void RemoveData() { allRoutes.clear(); }
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "ZelMesh_BakedData"; }
};

enum class choicesOfPresence { notPresent = 0, ignore = 1, present = 2 };

class ZelMesh : public engine::Cloneable<ZelMesh, hud::RoadNetwork> {
public:
    /// One agent of a bud: its place on the bud's path, counted from 1, and a copy of it.
    struct budData {
        int index = 0;
        ZelMesh_API::ZelMeshAgent agent;
    };

    /// One per child of the root, in child order; agent i wraps child i. Filled by Generate.
    std::vector<ZelMesh_API::ZelMeshAgent> allAgents;
    /// Editor: what a neighbour ray can hit, the agents' layer and whatever blocks sight.
    engine::LayerMask rayCollisionLayers = 0;
    /// Drawing options of level tools.
    bool crazyColors = false;
    int colI = 0;
    /// The baked routes, on the same object; empty before Generate.
    engine::Ref<ZelMesh_BakedData> mmBD;
    /// The bud the route search is replaying; empty when none.
    std::vector<budData> lastLoopBudData;

    /// Way point nearest `position` within 1000 m, earlier agents winning ties.
    engine::Transform* FindClosestTransform(engine::Vec3 position) const override;
    /// A copy of the nearest agent; none (and an error line) beyond 1000 m.
    std::optional<ZelMesh_API::ZelMeshAgent> FindClosestPoint(engine::Vec3 position) const;
    /// Names and layers the children as agents, finds every agent's neighbours by ray casts on
    /// the live physics world, and bakes the routes from agent 6 to agent 7. Agent codes name
    /// agents 0 to 99 exactly.
    void Generate();
    /// As Generate, but a bake of the same agents seeing through the same colliders, kept in
    /// `cache_folder` by an earlier run, is read instead of made again; a bake made is kept
    /// there. An empty folder keeps nothing.
    void Generate(const std::string& cache_folder);
    /// Every route from `start` to `target` the search finds, appended to mmBD.
    void FindRouteBetween(const ZelMesh_API::ZelMeshAgent& start,
                          const ZelMesh_API::ZelMeshAgent& target);
    void RemoveBakedData();

    /// The first agent whose `me` is `t`; null when none.
    const ZelMesh_API::ZelMeshAgent* FindAgentFromTransform(const engine::GameObject* t) const;
    /// Last two characters of the agent's name: "_3" for agent 3, "12" for agent 12.
    static std::string GetAgentCode(const ZelMesh_API::ZelMeshAgent& agent);
    /// The first agent named kAgentPrefix + `code`; null when none.
    const ZelMesh_API::ZelMeshAgent* GetAgentByCode(std::string_view code) const;
    /// The agents a bud string names, two characters each: "_d" names agent d, and (beyond the
    /// original one-digit coding) two digits name agents 10 to 99. Indices count the "_" pairs.
    std::vector<budData> GenerateBudData(std::string_view bud) const;
    /// The first entry of lastLoopBudData for `agent`; null when none.
    const budData* GetBudDataByAgent(const ZelMesh_API::ZelMeshAgent& agent) const;
    choicesOfPresence isValuePresentInNodes(
        const ZelMesh_API::ZelMeshAgent& agent,
        const std::vector<const ZelMesh_API::ZelMeshAgent*>& visited) const;

    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "ZelMesh"; }

private:
    void FindNeighbours(ZelMesh_API::ZelMeshAgent& agent, int layer);
    // Everything the neighbour rays and the route search read: the agents, their boxes and
    // every live collider on the rays' layers.
    std::uint64_t BakeKey(int layer) const;
    // The neighbours and routes of the file at `path`; false (and nothing changed) when the
    // file is missing, stale or damaged.
    bool LoadBake(const std::string& path, std::uint64_t key);
    void SaveBake(const std::string& path, std::uint64_t key) const;
};

}  // namespace ai
