/*
 * Checks the trigger and collision callbacks by the strings they leave in the fixture's event log,
 * written as object:event:other. Tests place a trigger zone or the ground, send a body in or start
 * it inside, attach logging, step the world and then count or order the entries. They cover enter,
 * stay and exit, crossings within one step, exits caused by disabling or destroying, destruction
 * from inside a callback, and layer filtering.
 */
#include "tests/engine/bullet/physics_fixture.h"

namespace physics_test {
namespace {

class TriggerTest : public PhysicsTest {
protected:
    // Matches whole strings, so the two sides of one contact, such as gate:enter:car and
    // car:enter:gate, are counted apart.
    int Count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
    /// A body that floats (no gravity) with a set velocity.
    GameObject& Mover(const std::string& name, Vec3 position, Vec3 velocity,
                      Vec3 size = Vec3::One()) {
        GameObject& o = DynamicBox(name, position, size);
        auto* rb = o.GetComponent<Rigidbody>();
        rb->use_gravity = false;
        rb->SetVelocity(velocity);
        return o;
    }
};

TEST_F(TriggerTest, EnterStayExitReachBothSides) {
    GameObject& gate = Trigger("gate", {0, 0, 5}, {4, 4, 1});
    GameObject& car = Mover("car", {0, 0, 0}, {0, 0, 5});
    Log(gate);
    Log(car);
    // At 0.1 m per step the car overlaps the gate from z = 4 to z = 6 and ends near 10, so the
    // whole passage fits in the 100 steps.
    Step(100);
    EXPECT_EQ(Count("gate:enter:car"), 1);
    EXPECT_EQ(Count("car:enter:gate"), 1);
    EXPECT_EQ(Count("gate:exit:car"), 1);
    EXPECT_EQ(Count("car:exit:gate"), 1);
    // 2 m of overlap at 5 m/s is about 20 steps of stay.
    EXPECT_NEAR(Count("gate:stay:car"), 20, 3);
    // A missing event yields end(), which would compare as later than the rest; the counts above
    // make sure that each one exists.
    auto first = [&](const std::string& e) { return std::find(events.begin(), events.end(), e); };
    EXPECT_LT(first("gate:enter:car"), first("gate:stay:car"));
    EXPECT_LT(first("gate:stay:car"), first("gate:exit:car"));
}

TEST_F(TriggerTest, BodyStartingInsideEntersOnTheFirstStep) {
    GameObject& zone = Trigger("zone", {0, 0, 0}, {10, 10, 10});
    Log(zone);
    Mover("inside", {1, 0, 0}, {});
    Step();
    // Comparing the whole log also shows that the step that reports enter does not report stay as
    // well.
    EXPECT_EQ(events, (std::vector<std::string>{"zone:enter:inside"}));
}

TEST_F(TriggerTest, FastBodyCrossingAThinGateInOneStepStillEntersAndExits) {
    // 70 m/s is 1.4 m per step: neither end of the step overlaps the 0.5 m gate.
    GameObject& gate = Trigger("gate", {0, 0.5f, 10.7f}, {6, 3, 0.5f});
    Log(gate);
    GameObject& bike = Mover("bike", {0, 0.5f, 0}, {0, 0, 70}, {0.4f, 1, 0.2f});
    Log(bike);
    // The bike's centre is at z = 9.8 after step 7 and 11.2 after step 8. With 0.1 m to each side
    // it misses the gate's 10.45 to 10.95 both times, so only a sweep between the poses can find
    // it.
    Step(20);
    EXPECT_EQ(Count("gate:enter:bike"), 1);
    EXPECT_EQ(Count("gate:exit:bike"), 1);
    EXPECT_EQ(Count("bike:enter:gate"), 1);
    EXPECT_EQ(Count("bike:exit:gate"), 1);
    // A trigger reports the body but must not stop it.
    EXPECT_GT(bike.transform().position().z, 12);
}

TEST_F(TriggerTest, DisablingHidingOrDestroyingEitherSideDeliversExit) {
    enum class How { kDisableCollider, kHideObject, kDestroyObject, kDestroyTrigger };
    for (How how :
         {How::kDisableCollider, How::kHideObject, How::kDestroyObject, How::kDestroyTrigger}) {
        // Each round reuses the same names, so old entries would spoil its counts.
        events.clear();
        GameObject& zone = Trigger("zone", {0, 0, 0}, {10, 10, 10});
        GameObject& body = Mover("body", {0, 0, 0}, {});
        Ref<GameObject> zone_ref = zone, body_ref = body;
        Log(zone);
        Log(body);
        Step(3);
        ASSERT_EQ(Count("zone:enter:body"), 1);
        // No step follows before the counts are read: the exit has to be delivered by these calls
        // themselves.
        switch (how) {
            case How::kDisableCollider:
                body.GetComponent<BoxCollider>()->SetEnabled(false);
                break;
            case How::kHideObject:
                body.SetActive(false);
                break;
            case How::kDestroyObject:
                world.Destroy(body);
                break;
            case How::kDestroyTrigger:
                world.Destroy(zone);
                break;
        }
        // When one object is destroyed only the survivor hears the exit, so one entry; otherwise
        // both sides live on and there are two.
        EXPECT_EQ(Count("zone:exit:body") + Count("body:exit:zone"),
                  how == How::kDestroyObject || how == How::kDestroyTrigger ? 1 : 2)
            << static_cast<int>(how);
        if (how == How::kDestroyTrigger)
            EXPECT_EQ(Count("body:exit:zone"), 1);
        else
            EXPECT_EQ(Count("zone:exit:body"), 1);
        // Further steps must not deliver the same exit again.
        Step(3);
        EXPECT_EQ(Count("zone:exit:body") + Count("body:exit:zone"),
                  how == How::kDestroyObject || how == How::kDestroyTrigger ? 1 : 2);
        // Outside a frame a destroy is immediate: only the refs may be asked.
        if (GameObject* z = zone_ref.get())
            world.DestroyImmediate(*z);
        // What survived has to go before the next round, or it would overlap the new zone and
        // body.
        if (GameObject* b = body_ref.get())
            world.DestroyImmediate(*b);
    }
}

TEST_F(TriggerTest, DestroyInACallbackWaitsForTheEndOfTheFrame) {
    struct DestroyOnEnter : Cloneable<DestroyOnEnter> {
        bool still_there_after_call = false;
        void OnTriggerEnter(Collider& other) override {
            world().Destroy(other.game_object());
            // Reading other after Destroy works because the object lives until the frame ends,
            // while Find already skips it. Each call overwrites the flag, so the test sees the
            // last one.
            still_there_after_call = world().Find(other.game_object().name) != nullptr;
        }
    };
    GameObject& zone = Trigger("zone", {0, 0, 0}, {10, 10, 10});
    auto& killer = zone.AddComponent<DestroyOnEnter>();
    Log(zone);
    Mover("a", {1, 0, 0}, {});
    Mover("b", {-1, 0, 0}, {});
    Step();
    EXPECT_FALSE(killer.still_there_after_call);  // marked, not yet gone
    // Both were entered in the same step, in a stable order, before either was destroyed.
    EXPECT_EQ(Count("zone:enter:a"), 1);
    EXPECT_EQ(Count("zone:enter:b"), 1);
    EXPECT_EQ(world.Find("a"), nullptr);
    Step();
    // The sum covers both steps, so it does not matter in which of them an exit arrived.
    EXPECT_EQ(Count("zone:exit:a") + Count("zone:exit:b"), 2);
}

TEST_F(TriggerTest, LayerMatrixFiltersTriggers) {
    world.layers().SetCollides(9, 10, false);
    GameObject& zone = Trigger("zone", {0, 0, 0}, {10, 10, 10});
    zone.layer = 9;
    Log(zone);
    GameObject& kept = Mover("kept", {1, 0, 0}, {});
    GameObject& ignored = Mover("ignored", {-1, 0, 0}, {});
    // Layers are set after the objects are built but before the first step, so no overlap is
    // reported under the old layer.
    ignored.layer = 10;
    kept.layer = 11;
    Step(2);
    EXPECT_EQ(Count("zone:enter:kept"), 1);
    EXPECT_EQ(Count("zone:enter:ignored"), 0);
    EXPECT_EQ(Count("zone:stay:ignored"), 0);
}

TEST_F(TriggerTest, StaticGeometryNeverTriggers) {
    GameObject& zone = Trigger("zone", {0, 0, 0}, {10, 10, 10});
    Log(zone);
    // The ground reaches into the zone, but it has no Rigidbody.
    Ground();
    Step(3);
    EXPECT_TRUE(events.empty());
}

TEST_F(TriggerTest, CollisionEnterAndExitNameTheOtherCollider) {
    Ground();
    GameObject& box = DynamicBox("box", {0, 2, 0});
    Log(box);
    struct Impact : Cloneable<Impact> {
        Collision last;
        // Keeps a copy, since the collision is read long after the callback has returned.
        void OnCollisionEnter(const Collision& c) override { last = c; }
    };
    auto& impact = box.AddComponent<Impact>();
    Step(60);
    // The box lands after about 28 steps and rests for the others; resting must not count as a new
    // hit. The assert also ensures that last was filled.
    ASSERT_EQ(Count("box:hit:ground"), 1);
    EXPECT_TRUE(impact.last.collider);
    EXPECT_FALSE(impact.last.rigidbody);
    ASSERT_FALSE(impact.last.contacts.empty());
    EXPECT_GT(impact.last.contacts[0].normal.y, 0.9f);  // from the ground towards the box
    // A fall of 1.5 m ends at √(2 · 9.81 · 1.5) ≈ 5.4 m/s. The value is the other side's velocity
    // minus the box's, hence positive.
    EXPECT_GT(impact.last.relative_velocity.y, 4);      // the ground rises towards the box
    box.GetComponent<Rigidbody>()->SetVelocity({0, 8, 0});
    // In 0.2 s the box rises about 1.4 m, enough to break contact and not yet land again.
    Step(10);
    EXPECT_EQ(Count("box:part:ground"), 1);
}

}  // namespace
}  // namespace physics_test
