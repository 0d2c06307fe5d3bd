#pragma once
// A hand-written Bullet world with no engine layer in between: the yardstick the physics
// benchmark measures the engine's overhead against. Bikes are a compound chassis and rider on
// two ray-cast wheels with a plain spring, damper and grip impulse.

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider.h"

namespace engine::bullet {

/// A static triangle mesh placed in the world; the mesh must outlive the world.
struct ReferenceMesh {
    const TriangleMesh* mesh = nullptr;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
};

/// A box: centre, full size and turn.
struct ReferenceBox {
    Vec3 center, size;
    Quat rotation;
};

struct ReferenceScene {
    /// Static triangles at the origin; must outlive the world.
    const TriangleMesh* city = nullptr;
    std::vector<ReferenceMesh> meshes;
    std::vector<ReferenceBox> boxes;
    /// Where each bike starts, turned by `bike_rotation` from facing +Z.
    std::vector<Vec3> bikes;
    Quat bike_rotation;
    /// Bikes pass through each other, as bikes on one layer that does not collide with itself.
    bool bikes_collide = true;
    /// Trigger boxes: centre and full size.
    std::vector<std::pair<Vec3, Vec3>> triggers;
    std::vector<ReferenceBox> turned_triggers;
};

class ReferenceWorld {
public:
    explicit ReferenceWorld(const ReferenceScene& scene);
    ~ReferenceWorld();
    /// One step of `dt` seconds with every bike's rear wheel driving at `drive_force` newtons.
    void Step(float dt, float drive_force);
    Vec3 BikePosition(int index) const;
    /// Puts the bikes back where they started, at rest.
    void ResetBikes();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::bullet
