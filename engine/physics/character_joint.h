#pragma once
// A ball joint with a twist limit and an elliptical swing cone, as limbs need, or a hinge for
// elbows and knees (turning only about the swing axis, within swing 1): it sits on the
// object of the child body (which must carry a Rigidbody) and holds it to a parent body, or to
// the world. The limits are half-spans around the relative pose the two had when the joint went
// live (or at the last ResetReference).
//
// The limits start pushing back a little inside the spans, so a fast swing stops near them;
// under a steady load (a limb pinned under a body) a narrow span can still give a few degrees.
// Kind, limits, enable_collision and solver_iterations take effect at the next physics step;
// anchor and axes are read when the reference is taken. The joint is slack while either body is
// not live, and while neither side is dynamic.

#include <cstdint>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

/// How a joint lets its bodies turn.
enum class JointKind {
    kConeTwist,  // twist about `axis`, an elliptical swing cone around it
    kHinge,      // about `swing_axis` only, ±swing1; swing 2 and twist are held at the reference
};

class CharacterJoint : public Cloneable<CharacterJoint> {
public:
    CharacterJoint() = default;
    CharacterJoint(const CharacterJoint& other);
    ~CharacterJoint() override;

    /// Cone-twist or hinge.
    JointKind kind = JointKind::kConeTwist;
    /// The parent body; empty holds the joint to the world (also once that body is destroyed).
    Ref<Rigidbody> connected_body;
    /// The pivot, in this object's local frame (metres, scaled with the object).
    Vec3 anchor;
    /// Twist axis, local to this object; need not be unit.
    Vec3 axis = Vec3::Right();
    /// Swing 1 turns about this local axis (made perpendicular to `axis`); swing 2 about the
    /// axis perpendicular to both.
    Vec3 swing_axis = Vec3::Up();
    /// Half-spans of the swing cone and of the twist, degrees, 0 … 180. A hinge uses swing 1 only.
    float swing1_degrees = 40;
    float swing2_degrees = 40;
    float twist_degrees = 20;
    /// Whether the two linked bodies collide with each other.
    bool enable_collision = false;
    /// Solver passes for this joint per step; 0 uses the world's. Chains of light and heavy
    /// bodies (a hand on an arm) hold their shape better with more.
    int solver_iterations = 0;

    /// Takes the bodies' current relative pose as the centre of the limits, with the current
    /// anchor and axes.
    void ResetReference();

    /// The joint's frame (origin at the anchor, X the twist axis, Z the swing axis) in this
    /// object's axes, origin in world metres from the object's origin.
    Vec3 own_frame_position() const { return own_position_; }
    Quat own_frame_rotation() const { return own_rotation_; }
    /// The same frame at the reference, relative to the connected body's object (or the world).
    Vec3 connected_frame_position() const { return connected_position_; }
    Quat connected_frame_rotation() const { return connected_rotation_; }
    /// The body the reference was taken against; null for the world.
    const Rigidbody* reference_body() const { return reference_body_; }
    /// Goes up whenever the reference is taken again.
    uint32_t reference_serial() const { return reference_serial_; }

    std::string_view type_name() const override { return "CharacterJoint"; }
    void OnEnable() override;
    void OnDisable() override;
    void RemapRefs(const RefRemap& remap) override;

private:
    friend class PhysicsWorld;
    Vec3 own_position_;
    Quat own_rotation_;
    Vec3 connected_position_;
    Quat connected_rotation_;
    const Rigidbody* reference_body_ = nullptr;
    uint32_t reference_serial_ = 0;
    PhysicsWorld* physics_ = nullptr;
    void* handle_ = nullptr;
};

}  // namespace engine
