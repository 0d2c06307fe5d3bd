#include "tests/engine/bullet/physics_fixture.h"

namespace physics_test {
namespace {

class QueryTest : public PhysicsTest {};

TEST_F(QueryTest, RaycastReportsTheClosestHit) {
    Ground();
    GameObject& wall = world.CreateObject("wall");
    wall.transform().SetPosition({0, 1, 5});
    wall.AddComponent<BoxCollider>().size = {4, 2, 1};
    Step();
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 1, 0}, {0, 0, 2}, 100, hit));
    EXPECT_EQ(hit.collider.get(), wall.GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_FALSE(physics->Raycast({0, 1, 0}, {0, 0, 1}, 4.4f, hit));
    EXPECT_FALSE(physics->Raycast({0, 1, 0}, {0, 0, 0}, 10, hit));
}

TEST_F(QueryTest, LayerMasksAndTriggersFilterRays) {
    GameObject& near_wall = world.CreateObject("near");
    near_wall.transform().SetPosition({0, 0, 3});
    near_wall.AddComponent<BoxCollider>();
    near_wall.layer = 8;
    GameObject& gate = Trigger("gate", {0, 0, 1.5f}, {3, 3, 0.2f});
    GameObject& far_wall = world.CreateObject("far");
    far_wall.transform().SetPosition({0, 0, 6});
    far_wall.AddComponent<BoxCollider>();
    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        const GameObject* expected;
    };
    for (Case c : {Case{kAllLayers, QueryTriggers::kIgnore, &near_wall},
                   Case{kAllLayers, QueryTriggers::kCollide, &gate},
                   Case{~MaskOf(8), QueryTriggers::kIgnore, &far_wall},
                   Case{MaskOf(3), QueryTriggers::kCollide, nullptr}}) {
        RaycastHit hit;
        bool any = physics->Raycast({0, 0, 0}, {0, 0, 1}, 50, hit, c.mask, c.triggers);
        EXPECT_EQ(any ? &hit.collider->game_object() : nullptr, c.expected)
            << c.mask << " " << static_cast<int>(c.triggers);
    }
}

TEST_F(QueryTest, RaysSeeEachColliderOfABodyOnItsOwnLayer) {
    GameObject& body = DynamicBox("body", {0, 10, 5});
    body.GetComponent<Rigidbody>()->is_kinematic = true;
    GameObject& shield = world.CreateObject("shield", &body);
    shield.transform().local_position = {0, 0, -1};
    shield.layer = 8;
    shield.AddComponent<BoxCollider>().size = {1, 1, 0.2f};
    Step();
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 10, 0}, {0, 0, 1}, 50, hit));
    EXPECT_EQ(&hit.collider->game_object(), &shield);
    EXPECT_EQ(hit.rigidbody.get(), body.GetComponent<Rigidbody>());
    ASSERT_TRUE(physics->Raycast({0, 10, 0}, {0, 0, 1}, 50, hit, ~MaskOf(8)));
    EXPECT_EQ(&hit.collider->game_object(), &body);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(QueryTest, OverlapBoxFindsCollidersOnTheMask) {
    Ground();
    GameObject& a = DynamicBox("a", {0, 0.5f, 0});
    GameObject& b = DynamicBox("b", {3, 0.5f, 0});
    b.layer = 8;
    Trigger("t", {0, 0.5f, 2}, Vec3::One());
    DynamicBox("far", {20, 0.5f, 0});
    Step();
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->game_object().name);
        return out;
    };
    using V = std::vector<std::string>;
    Vec3 half{4, 0.4f, 4};
    Vec3 centre{0, 0.6f, 0};
    EXPECT_EQ(names(physics->OverlapBox(centre, half)), (V{"a", "b"}));
    EXPECT_EQ(names(physics->OverlapBox(centre, half, Quat::Identity(), ~MaskOf(8))), (V{"a"}));
    EXPECT_EQ(names(physics->OverlapBox(centre, half, Quat::Identity(), kAllLayers,
                                        QueryTriggers::kCollide)),
              (V{"a", "b", "t"}));
    // Turned 45°, a 1 m wide box along X misses b at x = 3.
    EXPECT_EQ(names(physics->OverlapBox(centre, {0.5f, 0.4f, 2.5f}, Quat::Euler(0, 45, 0))),
              (V{"a"}));
    EXPECT_EQ(names(physics->OverlapBox({0, 5, 0}, half)), V{});
    (void)a;
}

}  // namespace
}  // namespace physics_test
