#pragma once
// The courses' moving platforms as scene objects. Each is a `Platforms` on an unseen object that
// keeps the platform's place and speed, with a track that turns it back at either end of its
// travel, and a deck the bikes ride on: a kinematic body that follows that place on every
// physics step, so a bike on it rides along with it.

#include <string_view>
#include <vector>

#include "content/parkour_courses.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class GameObject;
class Rigidbody;
class World;
}  // namespace engine
namespace hud {
class Platforms;
}

namespace content {

/// On a `Platforms` object: keeps it between its start and `travel` metres along its local −z,
/// turning it back at either end, and moves `deck` along with it on the physics steps.
class PlatformTrack final : public engine::Cloneable<PlatformTrack> {
public:
    float travel = 10;
    engine::Ref<hud::Platforms> platform;
    engine::Ref<engine::Rigidbody> deck;

    void Awake() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "PlatformTrack"; }

    /// Metres along local −z from where it started.
    float travelled() const { return start_z_ - local_z(); }

private:
    float local_z() const;
    float start_z_ = 0;
};

/// Every course's platforms under `parent`, each a "Platform" object with its deck beside it.
void BuildCoursePlatforms(engine::World& world, engine::GameObject& parent,
                          const std::vector<ParkourCourse>& courses);

}  // namespace content
