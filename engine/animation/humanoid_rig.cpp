/*
 * Holds the default skeleton as a table indexed by HumanBone and uses it to fill a rig's bone
 * slots. Lookup only touches empty slots, so bones assigned by hand beforehand are kept. Changes
 * to the slots raise mapping_version_, by which users can tell that bones they looked up earlier
 * may be out of date.
 */
#include "engine/animation/humanoid_rig.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
struct BoneInfo {
    std::string_view name;
    std::string_view path;
    HumanBone parent;
};
// Rows must follow the order of the HumanBone enum, since the lookups index by its value. The hips
// have kCount as parent, which ends a walk up the chain.
constexpr std::array<BoneInfo, kHumanBoneCount> kBones = {{
    {"Hips", "Hips", HumanBone::kCount},
    {"Spine", "Hips/Spine", HumanBone::kHips},
    {"Chest", "Hips/Spine/Chest", HumanBone::kSpine},
    {"Neck", "Hips/Spine/Chest/Neck", HumanBone::kChest},
    {"Head", "Hips/Spine/Chest/Neck/Head", HumanBone::kNeck},
    {"LeftUpperArm", "Hips/Spine/Chest/LeftUpperArm", HumanBone::kChest},
    {"LeftLowerArm", "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm", HumanBone::kLeftUpperArm},
    {"LeftHand", "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand", HumanBone::kLeftLowerArm},
    {"RightUpperArm", "Hips/Spine/Chest/RightUpperArm", HumanBone::kChest},
    {"RightLowerArm", "Hips/Spine/Chest/RightUpperArm/RightLowerArm", HumanBone::kRightUpperArm},
    {"RightHand", "Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand",
     HumanBone::kRightLowerArm},
    {"LeftUpperLeg", "Hips/LeftUpperLeg", HumanBone::kHips},
    {"LeftLowerLeg", "Hips/LeftUpperLeg/LeftLowerLeg", HumanBone::kLeftUpperLeg},
    {"LeftFoot", "Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot", HumanBone::kLeftLowerLeg},
    {"RightUpperLeg", "Hips/RightUpperLeg", HumanBone::kHips},
    {"RightLowerLeg", "Hips/RightUpperLeg/RightLowerLeg", HumanBone::kRightUpperLeg},
    {"RightFoot", "Hips/RightUpperLeg/RightLowerLeg/RightFoot", HumanBone::kRightLowerLeg},
}};
}  // namespace

// Must not be given kCount, which would index one past the last row; the same holds for the path
// and parent lookups.
std::string_view HumanBoneName(HumanBone bone) {
    return kBones[static_cast<int>(bone)].name;
}
std::string_view HumanBonePath(HumanBone bone) {
    return kBones[static_cast<int>(bone)].path;
}
HumanBone HumanBoneParent(HumanBone bone) {
    return kBones[static_cast<int>(bone)].parent;
}

int HumanoidRig::MapDefaultPaths() {
    int mapped = 0;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        if (!bones_[i]) {
            // The path starts below the rig's own object. The version rises for every empty slot
            // tried, whether or not a bone is found.
            bones_[i] = transform().Find(kBones[i].path);
            ++mapping_version_;
        }
        if (bones_[i])
            ++mapped;
    }
    return mapped;
}

bool HumanoidRig::complete() const {
    for (const auto& b : bones_)
        if (!b)
            return false;
    return true;
}

void HumanoidRig::RemapRefs(const RefRemap& remap) {
    // Passes every slot through the remap; the version rises even if no reference changed.
    for (auto& b : bones_) remap.Apply(b);
    ++mapping_version_;
}

}  // namespace engine
