#pragma once
// The bones of a humanoid figure (the rider): child objects of the figure's root, mapped by
// role so IK, the ragdoll and clips can reach them. Bones may be missing; users check.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {

enum class HumanBone {
    kHips,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftUpperArm,
    kLeftLowerArm,
    kLeftHand,
    kRightUpperArm,
    kRightLowerArm,
    kRightHand,
    kLeftUpperLeg,
    kLeftLowerLeg,
    kLeftFoot,
    kRightUpperLeg,
    kRightLowerLeg,
    kRightFoot,
    kCount,
};
inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::kCount);

/// The bone's object name in the default skeleton ("Hips", "LeftLowerArm", …).
std::string_view HumanBoneName(HumanBone bone);
/// The bone's path below the figure root in the default skeleton ("Hips/Spine/Chest/…").
std::string_view HumanBonePath(HumanBone bone);
/// The bone's parent bone in the default skeleton; kCount for the hips.
HumanBone HumanBoneParent(HumanBone bone);

class HumanoidRig : public Cloneable<HumanoidRig> {
public:
    /// Direction elbows bend towards, in the figure root's frame (backwards and down).
    Vec3 elbow_bend = {0, -0.4f, -1};
    /// Direction knees bend towards, in the figure root's frame (forwards).
    Vec3 knee_bend = {0, 0, 1};
    /// The head's looking direction in the head bone's own frame.
    Vec3 head_forward = Vec3::Forward();
    /// Furthest the head turns away from its animated direction for a look-at, degrees.
    float head_limit_degrees = 70;
    /// Furthest the chest turns towards a look-at target (body weight 1), degrees.
    float body_limit_degrees = 30;

    /// The bone's object; null when unmapped or destroyed.
    GameObject* bone(HumanBone b) const { return bones_[static_cast<int>(b)].get(); }
    void SetBone(HumanBone b, GameObject* object) {
        bones_[static_cast<int>(b)] = object;
        ++mapping_version_;
    }
    /// Changes whenever a bone is mapped anew.
    uint64_t mapping_version() const { return mapping_version_; }
    /// Maps every still unmapped bone found at its default path; returns how many are mapped.
    int MapDefaultPaths();
    /// All bones mapped and alive.
    bool complete() const;

    void Awake() override { MapDefaultPaths(); }
    void RemapRefs(const RefRemap& remap) override;
    std::string_view type_name() const override { return "HumanoidRig"; }

private:
    std::array<Ref<GameObject>, kHumanBoneCount> bones_;
    uint64_t mapping_version_ = 0;
};

}  // namespace engine
