#pragma once
// Builds the default rider figure in code: a root with a HumanoidRig and the bone objects at
// their default names and paths, standing with arms hanging (the riding pose comes from clips).

#include <string>

#include "engine/math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace content {

/// Bone lengths of the default rider, metres; the defaults make a 1.75 m adult.
struct RiderProportions {
    float hips_height = 0.95f;  // root (feet level) to the hips joint
    float hip_half_width = 0.09f;
    float hip_drop = 0.06f;  // hips joint to the top of the legs
    float spine = 0.10f;
    float chest = 0.18f;      // spine joint to chest joint
    float neck = 0.22f;       // chest joint to neck joint (the chest block)
    float head = 0.10f;       // neck joint to head joint
    float head_size = 0.22f;  // head joint to the crown
    float shoulder_half_width = 0.18f;
    float shoulder_height = 0.17f;  // above the chest joint
    float upper_arm = 0.28f;
    float lower_arm = 0.26f;
    float hand = 0.17f;
    float upper_leg = 0.42f;
    float lower_leg = 0.41f;
    float foot_length = 0.24f;
};

/// Creates the rider root `name` under `parent` (may be null) with every bone and a mapped
/// HumanoidRig; the root sits at the feet, facing +Z. Objects belong to `world`.
engine::GameObject& BuildRiderSkeleton(engine::World& world, engine::GameObject* parent = nullptr,
                                       const RiderProportions& p = {}, std::string name = "Rider");

}  // namespace content
