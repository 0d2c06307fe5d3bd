#pragma once
// A hand-written Bullet world with no engine layer in between: the yardstick the physics
// benchmark measures the engine's overhead against. Bikes are a compound chassis and rider on
// two ray-cast wheels with a plain spring, damper and grip impulse.

#include <memory>
#include <vector>

#include "engine/collider.h"
#include "engine/math.h"

namespace engine::bullet {

struct ReferenceScene {
    /// Static triangles; must outlive the world.
    const TriangleMesh* city = nullptr;
    /// Where each bike starts, facing +Z.
    std::vector<Vec3> bikes;
    /// Trigger boxes: centre and full size.
    std::vector<std::pair<Vec3, Vec3>> triggers;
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
