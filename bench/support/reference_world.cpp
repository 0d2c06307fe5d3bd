/*
 * Builds a Bullet world directly from a scene description and drives its bikes with hand-written
 * wheel forces. The constructor fills one private block with static geometry, then triggers, then
 * bikes, and saves each bike's start pose for ResetBikes. Step casts a ray for each wheel, turns a
 * hit into suspension, grip and drive impulses, and only then advances the simulation. Bullet
 * holds raw pointers to shapes and objects, so the block owns them and takes the objects out of
 * the world before they are freed.
 */
#include "bench/support/reference_world.h"

#include <btBulletDynamicsCommon.h>

#include "engine/bullet/bullet_convert.h"

namespace engine::bullet {

struct ReferenceWorld::Impl {
    struct Bike {
        std::unique_ptr<btCompoundShape> shape;
        std::unique_ptr<btRigidBody> body;
        btTransform start;
    };
    // Declaration order matters from here to the world: it keeps the addresses of these four
    // members, so they must be built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Declared before the shape that reads its triangles through it, so that it is destroyed
    // later.
    std::unique_ptr<btTriangleIndexVertexArray> mesh_array;
    std::unique_ptr<btBvhTriangleMeshShape> mesh_shape;
    std::unique_ptr<btCollisionObject> city;
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> arrays;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    // Bullet takes half extents, so the chassis measures 0.4 by 0.5 by 1.6. All bikes share this
    // shape and the rider's.
    btBoxShape chassis{btVector3(0.2f, 0.25f, 0.8f)};
    // Radius and the height of the straight part: the whole capsule is 0.5 + 2 * 0.25 = 1 high.
    btCapsuleShape rider{0.25f, 0.5f};
    std::vector<std::unique_ptr<btBoxShape>> trigger_shapes;
    std::vector<std::unique_ptr<btCollisionObject>> triggers;
    std::vector<Bike> bikes;
    int ray_mask = btBroadphaseProxy::AllFilter;

    // The object lists are declared after the world and so are freed before it. Removing the
    // objects here keeps the world from holding pointers to freed memory.
    ~Impl() {
        for (auto& b : bikes) world.removeRigidBody(b.body.get());
        for (auto& t : triggers) world.removeCollisionObject(t.get());
        for (auto& o : statics) world.removeCollisionObject(o.get());
        if (city)
            world.removeCollisionObject(city.get());
    }
};

ReferenceWorld::ReferenceWorld(const ReferenceScene& scene) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.world.setGravity(btVector3(0, -9.81f, 0));
    // Describes the mesh's own buffers to Bullet without copying them; the casts are there because
    // Bullet asks for non-const pointers. It takes the address of the first vertex, so the mesh
    // must have one.
    auto array_of = [](const TriangleMesh& mesh) {
        return std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(mesh.indices.size() / 3),
            reinterpret_cast<int*>(const_cast<uint32_t*>(mesh.indices.data())),
            static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(mesh.vertices.size()),
            const_cast<btScalar*>(&mesh.vertices[0].x), static_cast<int>(sizeof(Vec3)));
    };
    auto add_static = [&m](btCollisionShape* shape, const btTransform& pose) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        object->setWorldTransform(pose);
        m.world.addCollisionObject(object.get());
        m.statics.push_back(std::move(object));
    };
    if (scene.city) {
        m.mesh_array = array_of(*scene.city);
        m.mesh_shape = std::make_unique<btBvhTriangleMeshShape>(m.mesh_array.get(), true);
        m.city = std::make_unique<btCollisionObject>();
        m.city->setCollisionShape(m.mesh_shape.get());
        m.city->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        m.world.addCollisionObject(m.city.get());
    }
    for (const ReferenceMesh& rm : scene.meshes) {
        if (!rm.mesh || rm.mesh->indices.size() < 3 || rm.mesh->vertices.empty())
            continue;
        m.arrays.push_back(array_of(*rm.mesh));
        auto bvh = std::make_unique<btBvhTriangleMeshShape>(m.arrays.back().get(), true);
        btCollisionShape* shape = bvh.get();
        m.shapes.push_back(std::move(bvh));
        // The scaled shape wraps the unscaled one and refers to it, so both stay in the list. The
        // raw pointer survives the list growing, since only the unique_ptr moves.
        if (!(rm.scale == Vec3::One())) {
            m.shapes.push_back(std::make_unique<btScaledBvhTriangleMeshShape>(
                static_cast<btBvhTriangleMeshShape*>(shape), ToBt(rm.scale)));
            shape = m.shapes.back().get();
        }
        add_static(shape, ToBt(rm.position, rm.rotation));
    }
    for (const ReferenceBox& box : scene.boxes) {
        // Size is the full extent and Bullet wants half: a box 4 wide is passed as 2.
        m.shapes.push_back(std::make_unique<btBoxShape>(ToBt(box.size * 0.5f)));
        add_static(m.shapes.back().get(), ToBt(box.center, box.rotation));
    }
    // Plain triggers join a copy of the turned ones with a default rotation, so one loop builds
    // both kinds.
    std::vector<ReferenceBox> triggers = scene.turned_triggers;
    for (const auto& [centre, size] : scene.triggers) triggers.push_back({centre, size, {}});
    for (const ReferenceBox& box : triggers) {
        auto shape = std::make_unique<btBoxShape>(ToBt(box.size * 0.5f));
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        // Overlaps with a trigger are still detected, but it pushes nothing.
        object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                  btCollisionObject::CF_STATIC_OBJECT);
        object->setWorldTransform(ToBt(box.center, box.rotation));
        m.world.addCollisionObject(object.get());
        m.trigger_shapes.push_back(std::move(shape));
        m.triggers.push_back(std::move(object));
    }
    // Bullet puts a body's origin at its centre of mass, here 0.6 below the bike's root. Child
    // shapes are therefore shifted by -com, which puts the chassis at y = 0.6 and the rider at y =
    // 1.2 in body space.
    const btVector3 com(0, -0.6f, 0);
    for (Vec3 start : scene.bikes) {
        Impl::Bike bike;
        bike.shape = std::make_unique<btCompoundShape>();
        bike.shape->addChildShape(btTransform(btQuaternion::getIdentity(), -com), &m.chassis);
        bike.shape->addChildShape(
            btTransform(btQuaternion::getIdentity(), btVector3(0, 0.6f, -0.2f) - com), &m.rider);
        btVector3 inertia;
        bike.shape->calculateLocalInertia(300, inertia);
        const btQuaternion turn = ToBt(scene.bike_rotation);
        // The offset is turned with the bike: an unturned bike starting at y = 1 gets its body
        // origin at y = 0.4.
        bike.start = btTransform(turn, ToBt(start) + quatRotate(turn, com));
        btRigidBody::btRigidBodyConstructionInfo info(300, nullptr, bike.shape.get(), inertia);
        info.m_startWorldTransform = bike.start;
        bike.body = std::make_unique<btRigidBody>(info);
        // Impulses cannot spin the body about the world's Z axis, which is the roll axis of a bike
        // facing +Z. Nothing in Step balances the bike.
        bike.body->setAngularFactor(btVector3(1, 1, 0));
        // A sleeping body would not be moved by the impulses from Step, since applying one does
        // not wake it.
        bike.body->setActivationState(DISABLE_DEACTIVATION);
        if (scene.bikes_collide) {
            m.world.addRigidBody(bike.body.get());
        } else {
            // A group of their own that their mask leaves out.
            const int group = btBroadphaseProxy::CharacterFilter;
            // AllFilter has every bit set, so the XOR clears just the bikes' own bit. Bullet needs
            // both sides to accept a pair, so bikes ignore each other and still meet the rest. The
            // wheel rays get the same mask.
            m.world.addRigidBody(bike.body.get(), group, btBroadphaseProxy::AllFilter ^ group);
            m.ray_mask = btBroadphaseProxy::AllFilter ^ group;
        }
        m.bikes.push_back(std::move(bike));
    }
}

ReferenceWorld::~ReferenceWorld() = default;

void ReferenceWorld::Step(float dt, float drive_force) {
    Impl& m = *impl_;
    for (auto& bike : m.bikes) {
        btRigidBody& body = *bike.body;
        const btTransform& pose = body.getWorldTransform();
        for (float z : {0.7f, -0.7f}) {
            btVector3 mount = pose * btVector3(0, 0.3f, z);  // 0.3 m below the root
            btVector3 up = pose.getBasis().getColumn(1);
            btVector3 to = mount - up * 0.5f;
            btCollisionWorld::ClosestRayResultCallback ray(mount, to);
            ray.m_collisionFilterMask = m.ray_mask;
            m.world.rayTest(mount, to, ray);
            // A wheel with nothing within 0.5 below its mount gets no force at all, drive
            // included.
            if (!ray.hasHit() || ray.m_collisionObject == &body)
                continue;
            // Impulses are applied relative to the centre of mass, which is the body's origin.
            btVector3 rel = ray.m_hitPointWorld - pose.getOrigin();
            // Spring compression, limited to 0.2. A hit at fraction 0.7 is 0.35 away, which leaves
            // 0.15.
            float x = btClamped(0.5f - ray.m_closestHitFraction * 0.5f, 0.0f, 0.2f);
            float rate = -body.getVelocityInLocalPoint(rel).dot(up);
            // The spring is neutral at 0.1, so a compression of 0.15 at rest gives 35000 * 0.05 =
            // 1750 N. The damper adds force while the wheel closes on the ground, and the lower
            // limit of 0 stops it pulling the bike down.
            float load = btMax(0.0f, 35000 * (x - 0.1f) + 4000 * rate);
            body.applyImpulse(ray.m_hitNormalWorld * load * dt, rel);
            btVector3 fwd = pose.getBasis().getColumn(2);
            btVector3 side = ray.m_hitNormalWorld.cross(fwd);
            // Read after the suspension impulse, so the grip answers the velocity which that
            // impulse has already changed.
            float slide = body.getVelocityInLocalPoint(rel).dot(side);
            // Grip opposes the sideways slide but never exceeds the load. With 1750 N and dt 0.02
            // the limit is 35, so a slide of 0.5 asks for -75 and gets -35.
            float grip = btClamped(-slide * 150, -load * dt, load * dt);
            body.applyImpulse(side * grip + fwd * (z < 0 ? drive_force * dt : 0), rel);
        }
    }
    // Zero substeps makes Bullet advance once by exactly dt, with no time saved up or interpolated
    // between calls.
    m.world.stepSimulation(dt, 0, dt);
}

// This is the centre of mass, not the root the scene's start positions refer to. The index is not
// checked.
Vec3 ReferenceWorld::BikePosition(int index) const {
    return FromBt(impl_->bikes[index].body->getWorldTransform().getOrigin());
}

void ReferenceWorld::ResetBikes() {
    for (auto& bike : impl_->bikes) {
        bike.body->setWorldTransform(bike.start);
        // Bullet keeps a separate pose for interpolation, which would otherwise still hold the old
        // place.
        bike.body->setInterpolationWorldTransform(bike.start);
        bike.body->setLinearVelocity(btVector3(0, 0, 0));
        bike.body->setAngularVelocity(btVector3(0, 0, 0));
    }
}

}  // namespace engine::bullet
