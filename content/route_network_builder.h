#pragma once
// The level tool for an area's route network: way points down the middle of its streets, at
// every junction and street end and evenly between them, clear of the ramps; built into a
// ZelMesh root whose children are the way points. The scene is built in code, so the network
// bakes itself (neighbours by sight, the routes of its search) once the scene is live.

#include <string_view>
#include <vector>

#include "content/city_layout.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine
namespace ai {
class ZelMesh;
}

namespace content {

/// Layer of the route networks' way points; nothing collides with it.
inline constexpr int kZelMeshLayer = 12;

struct WayPoint {
    engine::Vec3 position;
    /// Along the street, degrees; 0 at junctions.
    float yaw = 0;
    bool junction = false;
};

struct WayPointSettings {
    /// Greatest distance between two way points along a street, metres.
    float spacing = 45;
    /// Height over the road, about where a bike's root rides, metres.
    float height = 1;
    /// Way points closer than this to a ramp's footprint are left out, metres.
    float ramp_margin = 3;
    /// A street end this close to a junction is that junction, metres.
    float merge = 10;
};

/// The way points of `area`'s streets (its road pieces): junctions first, row by row, then the
/// points along each street in street order.
std::vector<WayPoint> StreetWayPoints(const CityLayout& area, const WayPointSettings& s = {});

/// Scene object "ZelMesh " + `name` with a ZelMesh over one child per way point of `area`,
/// whose sight is blocked by the city's buildings and, through walls standing on them only
/// while it bakes, by its kerbs and pavements; it bakes at its first frame.
ai::ZelMesh& BuildRouteNetwork(engine::World& world, std::string_view name, const CityLayout& area,
                               const WayPointSettings& s = {});

/// Bakes the ZelMesh on its object at the first frame, when every collider of the scene is in
/// the physics world, then hides the way points' boxes from every other query and goes. The
/// bake is kept in the app's cache folder, under "routes".
class ZelMeshBake : public engine::Cloneable<ZelMeshBake> {
public:
    /// Colliders that block the way points' sight only while baking; hidden after it.
    engine::Ref<engine::GameObject> sightWalls;

    void Start() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "ZelMeshBake"; }
};

}  // namespace content
