/*
 * Dresses the rider's skeleton in simple meshes. BuildRiderFigure first has the skeleton built,
 * then looks its joints up by path, measures the gap between joint pairs to size the limb
 * capsules, and adds gloves, boots, helmet and visor. Each mesh object is a child of a bone, so a
 * posed bone carries its mesh along with no further code here.
 */
#include "content/rider_figure.h"

#include <memory>

#include "content/rider_skeleton.h"
#include "engine/animation/humanoid_rig.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"

namespace content {
namespace {

using engine::HumanBone;
using engine::Vec3;

// `trim` picks the trim material instead of the suit; `radius` also decides how finely the capsule
// is divided.
struct Limb {
    HumanBone bone;
    HumanBone towards;  // the joint the limb reaches
    float radius;
    bool trim;
};

// Each limb is a capsule from its bone's joint to the next joint, so it bends with the rig.
constexpr Limb kLimbs[] = {
    {HumanBone::kHips, HumanBone::kSpine, 0.15f, false},
    {HumanBone::kSpine, HumanBone::kChest, 0.14f, false},
    {HumanBone::kChest, HumanBone::kNeck, 0.17f, true},
    {HumanBone::kNeck, HumanBone::kHead, 0.06f, false},
    {HumanBone::kLeftUpperArm, HumanBone::kLeftLowerArm, 0.06f, true},
    {HumanBone::kLeftLowerArm, HumanBone::kLeftHand, 0.05f, false},
    {HumanBone::kRightUpperArm, HumanBone::kRightLowerArm, 0.06f, true},
    {HumanBone::kRightLowerArm, HumanBone::kRightHand, 0.05f, false},
    {HumanBone::kLeftUpperLeg, HumanBone::kLeftLowerLeg, 0.08f, false},
    {HumanBone::kLeftLowerLeg, HumanBone::kLeftFoot, 0.065f, true},
    {HumanBone::kRightUpperLeg, HumanBone::kRightLowerLeg, 0.08f, false},
    {HumanBone::kRightLowerLeg, HumanBone::kRightFoot, 0.065f, true},
};

// The path is resolved from the skeleton root, so bone names and nesting must match what
// BuildRiderSkeleton creates; callers test for null and leave that part out.
engine::GameObject* Bone(engine::GameObject& root, HumanBone bone) {
    return root.transform().Find(engine::HumanBonePath(bone));
}

// `at` and `rotation` are in the bone's local space. A negative `layer` leaves the new object's
// layer as created.
void AddMesh(engine::World& world, engine::GameObject& parent, const char* name,
             std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material,
             Vec3 at, engine::Quat rotation = {}, int layer = -1) {
    engine::GameObject& o = world.CreateObject(name, &parent);
    o.transform().SetLocalPosition(at);
    o.transform().SetLocalRotation(rotation);
    if (layer >= 0)
        o.layer = layer;
    o.AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
}

}  // namespace

engine::GameObject& BuildRiderFigure(engine::World& world, engine::GameObject* parent,
                                     const RiderColors& c) {
    engine::GameObject& root = content::BuildRiderSkeleton(world, parent);
    auto suit = std::make_shared<engine::Material>(c.suit);
    auto trim = std::make_shared<engine::Material>(c.trim);
    auto helmet = std::make_shared<engine::Material>(c.helmet);
    auto visor = std::make_shared<engine::Material>(c.visor);

    for (const Limb& limb : kLimbs) {
        engine::GameObject* from = Bone(root, limb.bone);
        engine::GameObject* to = Bone(root, limb.towards);
        if (!from || !to)
            continue;
        // Taken in the bone's own space, the span serves directly as offset and direction: for the
        // default upper arm it is (0, -0.28, 0).
        Vec3 span = from->transform().InverseTransformPoint(to->transform().position());
        float length = span.Length();
        // A span this short gives no usable direction to turn the capsule towards.
        if (length < 1e-3f)
            continue;
        // Seen from behind the bike, a thin limb's facets are a pixel or two: the torso keeps
        // more of them than arms and legs.
        const bool torso = limb.radius > 0.1f;
        // The extra radius makes neighbouring limbs overlap at the joints: an upper arm gets 0.28
        // + 0.06 = 0.34. Hips to spine gives 0.10 + 0.15 = 0.25, so the 2 * radius minimum of 0.30
        // applies.
        auto mesh =
            engine::MakeCapsule(limb.radius, std::max(length + limb.radius, 2 * limb.radius),
                                torso ? 12 : 8, torso ? 3 : 2);
        AddMesh(world, *from, "Limb", mesh, limb.trim ? trim : suit, span * 0.5f,
                engine::Quat::FromToRotation(Vec3::Up(), span));
    }
    auto glove = engine::MakeBox({0.08f, 0.1f, 0.12f});
    for (HumanBone hand : {HumanBone::kLeftHand, HumanBone::kRightHand})
        if (auto* b = Bone(root, hand))
            AddMesh(world, *b, "Glove", glove, suit, {0, -0.05f, 0});
    auto boot = engine::MakeBox({0.11f, 0.1f, 0.26f});
    for (HumanBone foot : {HumanBone::kLeftFoot, HumanBone::kRightFoot})
        if (auto* b = Bone(root, foot))
            AddMesh(world, *b, "Boot", boot, trim, {0, -0.04f, 0.08f});
    // The visor's front face, at 0.13 + 0.025 = 0.155, just clears the helmet's 0.15 radius. Both
    // take the helmet layer so they are hidden together.
    if (auto* head = Bone(root, HumanBone::kHead)) {
        AddMesh(world, *head, "Helmet", engine::MakeSphere(0.15f, 16, 8), helmet, {0, 0.1f, 0}, {},
                kHelmetLayer);
        AddMesh(world, *head, "Visor", engine::MakeBox({0.2f, 0.07f, 0.05f}), visor,
                {0, 0.11f, 0.13f}, {}, kHelmetLayer);
    }
    return root;
}

}  // namespace content
