/*
 * Creates the rider's joints as a tree of empty objects, from the hips up to the head and out to
 * hands and feet, then puts a HumanoidRig on the root. Parents come before children because every
 * offset is relative to the joint above.
 */
#include "content/rider_skeleton.h"

#include "engine/animation/humanoid_rig.h"
#include "engine/scene/world.h"

namespace content {

using namespace engine;

GameObject& BuildRiderSkeleton(World& world, GameObject* parent, const RiderProportions& p,
                               std::string name) {
    // Held until the function returns, so it spans all the object creation and the rig mapping.
    World::BuildBatch batch(world);
    GameObject& root = world.CreateObject(std::move(name), parent);
    // Only a position is set, so a bone's axes stay parallel to the root's. The object name
    // becomes part of the path by which the bone is found.
    auto bone = [&](HumanBone b, GameObject& under, Vec3 offset) -> GameObject& {
        GameObject& o = world.CreateObject(std::string(HumanBoneName(b)), &under);
        o.transform().SetLocalPosition(offset);
        return o;
    };
    GameObject& hips = bone(HumanBone::kHips, root, {0, p.hips_height, 0});
    GameObject& spine = bone(HumanBone::kSpine, hips, {0, p.spine, 0});
    GameObject& chest = bone(HumanBone::kChest, spine, {0, p.chest, 0});
    GameObject& neck = bone(HumanBone::kNeck, chest, {0, p.neck, 0});
    bone(HumanBone::kHead, neck, {0, p.head, 0});
    // Side -1 is the left, at negative x. By default the feet end up at 0.95 - 0.06 - 0.42 - 0.41
    // = 0.06 above the root.
    for (int side = -1; side <= 1; side += 2) {
        bool left = side < 0;
        float x = static_cast<float>(side);
        GameObject& upper_arm = bone(left ? HumanBone::kLeftUpperArm : HumanBone::kRightUpperArm,
                                     chest, {x * p.shoulder_half_width, p.shoulder_height, 0});
        GameObject& lower_arm = bone(left ? HumanBone::kLeftLowerArm : HumanBone::kRightLowerArm,
                                     upper_arm, {0, -p.upper_arm, 0});
        bone(left ? HumanBone::kLeftHand : HumanBone::kRightHand, lower_arm, {0, -p.lower_arm, 0});
        GameObject& upper_leg = bone(left ? HumanBone::kLeftUpperLeg : HumanBone::kRightUpperLeg,
                                     hips, {x * p.hip_half_width, -p.hip_drop, 0});
        GameObject& lower_leg = bone(left ? HumanBone::kLeftLowerLeg : HumanBone::kRightLowerLeg,
                                     upper_leg, {0, -p.upper_leg, 0});
        bone(left ? HumanBone::kLeftFoot : HumanBone::kRightFoot, lower_leg, {0, -p.lower_leg, 0});
    }
    // Mapping comes last, once the bones exist at their paths.
    root.AddComponent<HumanoidRig>().MapDefaultPaths();
    return root;
}

}  // namespace content
