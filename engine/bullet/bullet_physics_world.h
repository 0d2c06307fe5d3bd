#pragma once
// The Bullet backend's world (private to engine/bullet/). Records tie components to Bullet
// objects: a rigid body is one btRigidBody with a compound of its solid colliders; static and
// trigger colliders are btCollisionObjects of their own (a trigger of a body follows it); a joint
// is a btConeTwistConstraint between two bodies (or a body and the world).

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/bullet/bullet_convert.h"
#include "engine/bullet/bullet_mesh_cache.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace engine::bullet {

struct BodyRec;
struct ColliderRec;
struct JointRec;
struct WheelContact;
struct WheelMotion;

enum class RecKind { kBody, kStatic, kTrigger };

/// What a btCollisionObject's user pointer names.
struct ObjectRec {
    RecKind kind = RecKind::kStatic;
    BodyRec* body = nullptr;          // the body, or the body a trigger follows
    ColliderRec* collider = nullptr;  // static and trigger objects
};

/// Shape parameters a collider was built from; a change rebuilds it.
struct ShapeKey {
    int kind = -1;
    Vec3 a, b, center, scale;
    const void* mesh = nullptr;
    bool trigger = false;
    bool operator==(const ShapeKey&) const = default;
};

/// A triangle mesh's BVH, shared by every collider built from the same mesh.
// Aligned, and what every step's check of an unmoved collider reads first: the city's colliders
// are checked each step, and their records lie all over the heap.
struct alignas(64) ColliderRec {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    BodyRec* body = nullptr;
    // Own collision object (static and trigger colliders).
    std::unique_ptr<btCollisionObject> object_bt;
    // Transform versions the cached pose and scale were read at (0: never).
    uint64_t pose_seen = 0;
    uint64_t scale_seen = 0;
    uint32_t pose_version = 0;    // counts refreshes of the cached pose
    uint32_t placed_version = 0;  // the refresh `last_position` was computed from
    Vec3 world_scale;
    ShapeKey key;
    Vec3 world_position;
    Quat world_rotation;
    uint64_t serial = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<MeshShape> mesh_shape;  // shared by colliders of one mesh
    float volume = 0;
    Vec3 local_center;  // shape centre relative to the body object (world metres, body axes)
    Quat local_rotation;
    ObjectRec rec;
    Vec3 last_position;
    Quat last_rotation;
    int child_index = -1;  // in the body's compound
};

struct WheelRec {
    WheelCollider* wheel = nullptr;
    BodyRec* body = nullptr;
    Vec3 local_position;  // relative to the body object, world metres in body axes
    Quat local_rotation;
    btTransform local = btTransform::getIdentity();  // the two above, as Bullet takes them
    // The transform's local values they came from.
    Vec3 seen_position{NAN, NAN, NAN};
    Quat seen_rotation;
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    GameObject* object = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    // The mass carrier of a body without solid colliders.
    std::unique_ptr<btCollisionShape> point_shape;
    ObjectRec rec;
    std::vector<ColliderRec*> solids;  // compound children, in child order
    std::vector<ColliderRec*> triggers;
    std::vector<WheelRec*> wheels;
    Vec3 com;                         // applied centre of mass, object frame (world metres)
    btVector3 sweep_center{0, 0, 0};  // centre of the solids' box, body frame
    btVector3 sweep_half{0.05f, 0.05f, 0.05f};
    std::vector<btVector3> child_half;  // box half extents of each compound child
    std::unique_ptr<btBoxShape> sweep_box;
    Vec3 synced_position;  // the transform as the last step left it
    Quat synced_rotation;
    btTransform pre_step;     // start of the current step
    btTransform object_pose;  // the object's pose the last step left, for its wheels
    Quat object_rotation;     // the same rotation, as the transform takes it
    Vec3 pre_velocity;
    bool kinematic = false;
    bool moved_kinematic = false;
    float applied_mass = -1;
    uint32_t applied_constraints = 0;
    bool applied_gravity = true;
    btVector3 local_inertia{1, 1, 1};
    Vec3 frozen_euler;              // Euler angles held by rotation freezes
    std::vector<JointRec*> joints;  // joints on either side of this body
    int depth = 0;                  // of its object in the hierarchy, for writing poses back
    bool in_world = false;          // false while inert: the object's pose is the body's
};

struct JointRec {
    CharacterJoint* joint = nullptr;
    BodyRec* own = nullptr;                         // the body on the joint's object
    BodyRec* connected = nullptr;                   // null: the world, or a connected body not live
    const Rigidbody* wanted = nullptr;              // connected_body as last resolved
    std::unique_ptr<btTypedConstraint> constraint;  // only while it can act
    JointKind kind = JointKind::kConeTwist;         // of the constraint built
    uint32_t built_serial = 0;                      // the reference the constraint was built from
    float limits[3] = {0, 0, 0};                    // swing 1, swing 2, twist as applied, degrees
    bool collision = false;                         // enable_collision as applied
    int iterations = 0;                             // solver_iterations as applied
    uint64_t resolved_bodies = 0;  // bodies_version_ when own, connected were found
};

/// Closest ray hit, as the queries and the wheels need it.
struct RayResult {
    btVector3 point{0, 0, 0}, normal{0, 1, 0};
    float fraction = 1;
    const ObjectRec* rec = nullptr;
    ColliderRec* collider = nullptr;
};

using PairKey = std::pair<uint64_t, uint64_t>;

/// One collider pair touching (or overlapping) in a step.
struct PairData {
    Ref<Collider> a, b;  // a has the lower serial
    Ref<GameObject> a_object, a_body_object, b_object, b_body_object;
    Ref<Rigidbody> a_body, b_body;
    bool trigger = false;
    bool swept = false;  // crossed within the step without overlapping at either end
    Vec3 impulse_on_a;
    Vec3 relative_velocity_b_minus_a;
    std::vector<ContactPoint> contacts_on_a;  // normals towards a
};

// Collider helpers (bullet_shapes.cpp).
/// The shape a collider was built with, or null if it has none (an empty mesh).
btCollisionShape* ShapeOf(ColliderRec& c);
/// The collider's world pose, its centre offset applied.
void ColliderWorldPose(ColliderRec& c, Vec3& p, Quat& q);

inline bool SamePose(Vec3 p, Quat q, Vec3 p2, Quat q2) {
    return p == p2 && q == q2;
}

class BulletPhysicsWorld final : public PhysicsWorld {
public:
    /// `mesh_cache_folder`: where built mesh shapes are kept between runs; empty for none.
    BulletPhysicsWorld(World& world, std::string mesh_cache_folder);
    ~BulletPhysicsWorld() override;

    Vec3 gravity() const override { return gravity_; }
    void SetGravity(Vec3 g) override;
    bool Raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& hit, LayerMask mask,
                 QueryTriggers triggers) override;
    std::vector<Collider*> OverlapBox(Vec3 center, Vec3 half_extents, Quat orientation,
                                      LayerMask mask, QueryTriggers triggers) override;
    bool CheckBox(Vec3 center, Vec3 half_extents, Quat orientation, LayerMask mask,
                  QueryTriggers triggers) override;
    void SyncTransforms() override;

    void AddCollider(Collider& collider) override;
    void RemoveCollider(Collider& collider) override;
    void AddBody(Rigidbody& body) override;
    void RemoveBody(Rigidbody& body) override;
    void AddWheel(WheelCollider& wheel) override;
    void RemoveWheel(WheelCollider& wheel) override;
    void AddJoint(CharacterJoint& joint) override;
    void RemoveJoint(CharacterJoint& joint) override;
    void IgnoreCollision(Rigidbody& a, Rigidbody& b, bool ignore) override;
    Rigidbody* AttachedBody(const Collider& collider) const override;

    void PhysicsStep(float dt) override;

    // Shared by the backend's source files.
    const World& world() const { return world_; }
    btDiscreteDynamicsWorld& bt() { return *dynamics_; }
    static ObjectRec* RecOf(const btCollisionObject* o) {
        return o ? static_cast<ObjectRec*>(o->getUserPointer()) : nullptr;
    }
    /// Whether two objects may touch at all: layers, static pairs, parts of one body.
    bool PairAllowed(const ObjectRec* a, const ObjectRec* b) const;
    /// The collider a contact or ray hit names, given the part index Bullet reports.
    static ColliderRec* ColliderAt(const ObjectRec* rec, int index);
    int LayerOf(const ObjectRec* rec) const;
    /// Closest hit from `from` to `to` on `mask`'s layers, skipping `exclude`'s own parts.
    bool RayClosest(const btVector3& from, const btVector3& to, LayerMask mask, bool triggers,
                    const BodyRec* exclude, RayResult& out);
    /// The segment from `from` to `to` against one object, reported to `result` as Bullet's
    /// own test of a single object reports it.
    static void RayTestObject(const btVector3& from, const btVector3& to,
                              const btCollisionObject& object,
                              btCollisionWorld::RayResultCallback& result);

private:
    friend void PreTick(btDynamicsWorld* w, btScalar dt);
    friend void PostTick(btDynamicsWorld* w, btScalar dt);

    // Poses (bullet_physics_world.cpp).
    btTransform ObjectPose(GameObject& o) const;
    btTransform BodyPoseFromObject(BodyRec& b) const;

    // Shapes (bullet_shapes.cpp).
    void BuildShape(ColliderRec& c);
    void PollColliders();

    // Bodies (bullet_bodies.cpp).
    BodyRec* FindBodyFor(GameObject& object) const;
    void AttachCollider(ColliderRec& c);
    void DetachCollider(ColliderRec& c);
    void RebuildBody(BodyRec& b);
    void ApplyMassProps(BodyRec& b);
    void PlaceAttachedTriggers(BodyRec& b);
    /// A kinematic body nothing can touch: it stays out of Bullet until that changes.
    bool Inert(const BodyRec& b) const;
    void Enter(BodyRec& b);
    void Leave(BodyRec& b);
    void UpdatePresence();
    void ShiftCenterOfMass(BodyRec& b, Vec3 com);

    // Registration (bullet_registration.cpp).
    void Rehome(BodyRec* from, BodyRec* to_check);

    // Rotation freezes (bullet_frozen_axes.cpp).
    void ProjectFrozenAxes(BodyRec& b);
    void HoldFrozenAngles(BodyRec& b);
    static void RecordFrozenAngles(BodyRec& b);

    // Synchronisation (bullet_sync.cpp).
    void SyncIn(float dt);
    /// Rebuilds or re-weighs bodies whose kind, centre of mass, mass or freezes changed.
    void ApplySettings();
    void MoveBody(BodyRec& b, const Rigidbody::Pending& p);
    /// Velocities, forces and impulses the game queued on a dynamic body since the last step.
    void ApplyForces(BodyRec& b, const Rigidbody::Pending& p);
    /// The wheels' mounts relative to the body, from their transforms as the game last placed them.
    void ReadWheelMounts(BodyRec& b);
    void SyncOut();
    void SortParentsFirst();

    // Joints (bullet_joints.cpp).
    void PollJoints();
    void ResolveJoint(JointRec& j);
    void LinkJoint(JointRec& j, BodyRec* own, BodyRec* connected);
    void BuildConstraint(JointRec& j);
    void DropConstraint(JointRec& j);
    void DropConstraints(BodyRec& b);
    void BuildConstraints(BodyRec& b);
    void RemoveAllJoints();

    // Wheels (bullet_wheels.cpp).
    void SimulateWheels(BodyRec& b, float h);
    /// Casts each wheel's suspension, publishes its hit and loads it; a dynamic body gets the
    /// spring impulses and its tyres their bounds for the solve.
    void PrepareWheels(BodyRec& b, float h, const WheelMotion& motion,
                       std::vector<WheelContact>& contacts);
    static void SolveWheels(const WheelMotion& motion, float h,
                            std::vector<WheelContact>& contacts);
    /// The slips and forces left after the solve; the grounds take the tyres' reaction.
    static void PublishWheels(const WheelMotion& motion, float h,
                              const std::vector<WheelContact>& contacts);

    // Contacts, triggers and continuous collision (bullet_events.cpp).
    void SweepContinuous(BodyRec& b);
    /// Undoes a step that carried a part's centre through a static surface; true if it did.
    bool CrossesSurface(BodyRec& b, const btTransform& end);
    void CollectPairs(std::map<PairKey, PairData>& out);
    void CollectSweptTriggers(std::map<PairKey, PairData>& out);
    void DeliverEvents(std::map<PairKey, PairData>& current);
    void RecyclePairs(std::map<PairKey, PairData>& pairs);
    void DeliverExit(const PairData& pair);

    World& world_;
    Vec3 gravity_{0, -9.81f, 0};
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliders_;
    std::unordered_map<const Rigidbody*, std::unique_ptr<BodyRec>> bodies_;
    std::unordered_map<const GameObject*, BodyRec*> body_by_object_;
    uint64_t bodies_version_ = 1;  // bumped whenever a body comes or goes
    std::unordered_map<const WheelCollider*, std::unique_ptr<WheelRec>> wheels_;
    std::vector<BodyRec*> body_order_;  // registration order, for a deterministic step
    std::vector<ColliderRec*> collider_order_;
    std::unordered_map<const CharacterJoint*, std::unique_ptr<JointRec>> joints_;
    std::vector<JointRec*> joint_order_;
    std::vector<BodyRec*> out_order_;                              // parents before children
    std::set<std::pair<const BodyRec*, const BodyRec*>> ignored_;  // lower address first
    bool out_order_dirty_ = true;
    std::map<const void*, std::weak_ptr<MeshShape>> mesh_cache_;
    std::string mesh_cache_folder_;
    std::map<PairKey, PairData> pairs_;  // pairs of the last delivered step
    std::vector<std::map<PairKey, PairData>::node_type> spare_pairs_;  // reused map nodes
    uint64_t next_serial_ = 1;
    float step_dt_ = 0;
};

}  // namespace engine::bullet
