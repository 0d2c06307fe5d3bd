/*
 * Gives physics tests a world that runs Bullet and records its callbacks as strings. The
 * PhysicsTest constructor installs the physics, helper methods build objects in the world, and
 * Step advances it. Log adds an EventLog to an object and points it at the fixture's events, so a
 * test builds its objects, logs the ones it watches, steps, and then compares the strings in the
 * order they came.
 */
#pragma once
// A world with the real Bullet physics, stepped one fixed step per frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bullet/bullet_physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace physics_test {

using namespace engine;

/// Logs every physics callback as "<object>:<event>:<other object>".
struct EventLog : Cloneable<EventLog> {
    // Not owned. While it is null, callbacks are dropped.
    std::vector<std::string>* out = nullptr;
    void Add(const char* what, const Collider& other) {
        if (out)
            out->push_back(game_object().name + ":" + what + ":" + other.game_object().name);
    }
    void OnTriggerEnter(Collider& o) override { Add("enter", o); }
    void OnTriggerStay(Collider& o) override { Add("stay", o); }
    void OnTriggerExit(Collider& o) override { Add("exit", o); }
    void OnCollisionEnter(const Collision& c) override {
        if (Collider* o = c.collider.get())
            Add("hit", *o);
    }
    // The other collider may be gone by the time contact ends; the exit is then still logged, as
    // "a:part:gone" for an object named a.
    void OnCollisionExit(const Collision& c) override {
        if (Collider* o = c.collider.get())
            Add("part", *o);
        else if (out)
            out->push_back(game_object().name + ":part:gone");
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    // Runs after all members are initialised, so the world is ready and the null default can't
    // overwrite the pointer.
    PhysicsTest() { physics = &world.Provide<PhysicsWorld>(CreateBulletPhysics(world)); }

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) world.Frame(world.time().fixed_delta);
    }
    /// A static box whose top face is at y = 0 (20 × 20 m unless told).
    GameObject& Ground(float size = 40) {
        GameObject& g = world.CreateObject("ground");
        g.transform().SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider>().size = {size, 1, size};
        return g;
    }
    GameObject& DynamicBox(const std::string& name, Vec3 position, Vec3 size = Vec3::One(),
                           float mass = 1) {
        GameObject& o = world.CreateObject(name);
        o.transform().SetPosition(position);
        // The batch stays open until return, so the size and mass are set before it closes.
        World::BuildBatch batch(world);
        o.AddComponent<BoxCollider>().size = size;
        o.AddComponent<Rigidbody>().mass = mass;
        return o;
    }
    GameObject& Trigger(const std::string& name, Vec3 position, Vec3 size) {
        GameObject& o = world.CreateObject(name);
        o.transform().SetPosition(position);
        World::BuildBatch batch(world);
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        box.is_trigger = true;
        return o;
    }
    EventLog& Log(GameObject& o) {
        auto& log = o.AddComponent<EventLog>();
        // Points at the vector itself, not its elements, so clearing or growing events keeps it
        // valid.
        log.out = &events;
        return log;
    }

    std::vector<std::string> events;  // outlives the world: teardown delivers exits
    World world;
    PhysicsWorld* physics = nullptr;
};

}  // namespace physics_test
