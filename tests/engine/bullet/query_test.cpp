#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "tests/engine/bullet/physics_fixture.h"

namespace physics_test {
namespace {

// A bumpy 48 x 48 m ground at `scale` 2 (24 x 24 at 1); with `strips`, long strips laid across
// it too, so the tree's boxes overlap as they do along the city's streets.
std::shared_ptr<TriangleMesh> BumpyGround(float scale, bool strips) {
    constexpr int kCells = 24;
    auto m = std::make_shared<TriangleMesh>();
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            m->vertices.push_back(Vec3{x - kCells / 2.0f,
                                       0.6f * std::sin(x * 0.9f) * std::cos(z * 0.7f),
                                       z - kCells / 2.0f} *
                                  scale);
    for (uint32_t z = 0; z < kCells; ++z)
        for (uint32_t x = 0; x < kCells; ++x) {
            uint32_t a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    for (int strip = 0; strips && strip < 6; ++strip) {
        const float along = (strip - 2.5f) * 3.7f, high = 0.4f + 0.1f * strip;
        const auto base = static_cast<uint32_t>(m->vertices.size());
        const bool across = strip % 2 == 1;
        for (Vec3 corner : {Vec3{-12, high, along - 0.8f}, Vec3{12, high, along - 0.8f},
                            Vec3{-12, high, along + 0.8f}, Vec3{12, high, along + 0.8f}})
            m->vertices.push_back((across ? Vec3{corner.z, corner.y, corner.x} : corner) * scale);
        m->indices.insert(m->indices.end(),
                          {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    }
    return m;
}

// Numbers in -1 ... 1, the same every run.
struct Draw {
    uint32_t seed;
    float operator()() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    }
};

class QueryTest : public PhysicsTest {
protected:
    // The bumpy ground twice at `position`, turned alike: unscaled on layer 8, and at half size
    // on an object scaled by two, so through Bullet's own walks of its tree, on layer 9.
    void TwinGrounds(Vec3 position, bool strips) {
        for (int layer : {8, 9}) {
            GameObject& g = world.CreateObject(layer == 8 ? "unscaled" : "scaled");
            g.transform().SetPosition(position);
            g.transform().SetEulerAngles({5, 30, 0});
            if (layer == 9)
                g.transform().SetLocalScale(Vec3::One() * 2);
            g.layer = layer;
            g.AddComponent<MeshCollider>().mesh = BumpyGround(layer == 8 ? 2 : 1, strips);
        }
        Step();
    }
};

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

// A sight line along a row of boxes: a box's faces are flat right to its edges, a ray starting
// inside a box sees past it, and one beside a box misses it.
TEST_F(QueryTest, RaysMeetBoxFacesToTheirEdgesAndSeePastTheBoxTheyStartIn) {
    GameObject& near_box = world.CreateObject("near");
    near_box.transform().SetPosition({0, 1, 0});
    near_box.AddComponent<BoxCollider>().size = {2, 2, 2};
    GameObject& far_box = world.CreateObject("far");
    far_box.transform().SetPosition({0, 1, 10});
    far_box.AddComponent<BoxCollider>().size = {2, 2, 2};
    Step();
    struct Case {
        const char* name;
        Vec3 origin;
        float reach;
        GameObject* seen;
        float distance;
    } cases[] = {
        {"from inside the near box", {0, 1, 0}, 100, &far_box, 9},
        {"a centimetre inside the near box's edge", {0.99f, 1.99f, -5}, 100, &near_box, 4},
        {"a centimetre beside both boxes", {1.01f, 1, -5}, 100, nullptr, 0},
        {"short of the far box", {0, 1, 5}, 3.9f, nullptr, 0},
        {"just reaching the far box", {0, 1, 5}, 4.1f, &far_box, 4},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = physics->Raycast(c.origin, {0, 0, 1}, c.reach, hit);
        ASSERT_EQ(found, c.seen != nullptr) << c.name;
        if (!found)
            continue;
        EXPECT_EQ(hit.collider.get(), c.seen->GetComponent<Collider>()) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        EXPECT_NEAR(hit.normal.z, -1, 1e-5f) << c.name;
    }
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
    shield.transform().SetLocalPosition({0, 0, -1});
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

// The yes/no box query meets a plain static box by its separating axes; it must give the contact
// test's answers, also where only an edge pair's axis keeps two turned boxes apart. Within a few
// centimetres of the wall's edges and corners the contact test rounds them off, so only boxes
// it judges alike when grown and shrunk by 3% are compared.
TEST_F(QueryTest, CheckBoxAgreesWithTheContactTestOnTurnedStaticBoxes) {
    GameObject& wall = world.CreateObject("wall");
    wall.transform().SetPosition({1, 2, -1});
    wall.transform().SetEulerAngles({20, 35, 10});
    wall.transform().SetLocalScale({1, 1.5f, 1});
    wall.AddComponent<BoxCollider>().size = {3, 1, 2};
    Step();
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    };
    int hits = 0, misses = 0, wrong = 0;
    std::ostringstream report;
    for (int i = 0; i < 3000; ++i) {
        Vec3 half{0.05f + 1.5f * std::fabs(next()), 0.05f + std::fabs(next()),
                  0.05f + 0.5f * std::fabs(next())};
        // Every fourth box square to the wall, so parallel edges come up too.
        Quat turn = i % 4 == 0 ? wall.transform().rotation()
                               : Quat::Euler(180 * next(), 180 * next(), 180 * next());
        Vec3 centre = Vec3{1, 2, -1} + Vec3{next(), next(), next()} * 4.0f;
        const bool listed = !physics->OverlapBox(centre, half * 1.03f, turn).empty();
        if (listed != !physics->OverlapBox(centre, half * 0.97f, turn).empty())
            continue;
        const bool asked = physics->CheckBox(centre, half, turn);
        (listed ? hits : misses)++;
        if (listed != asked && ++wrong <= 3)
            report << "\n  box " << i << ": contact test " << listed << ", CheckBox " << asked;
    }
    EXPECT_EQ(wrong, 0) << report.str();
    EXPECT_GT(hits, 150);
    EXPECT_GT(misses, 1000);
}

// A box on uneven ground: the query walks an unscaled mesh's tree itself and stops at the first
// triangle it finds; a scaled copy of the same ground goes through Bullet's walk of every
// triangle. Both must see the same triangles.
TEST_F(QueryTest, CheckBoxOnAMeshAgreesWithTheFullTriangleWalk) {
    TwinGrounds({0, 1, 0}, false);
    Draw next{4242};
    int hits = 0, misses = 0, wrong = 0;
    for (int i = 0; i < 2000; ++i) {
        Vec3 half{0.05f + 0.6f * std::fabs(next()), 0.05f + 0.3f * std::fabs(next()),
                  0.05f + 0.6f * std::fabs(next())};
        Quat turn = Quat::Euler(30 * next(), 180 * next(), 30 * next());
        Vec3 centre{26 * next(), 1 + 1.5f * next(), 26 * next()};
        const bool full = physics->CheckBox(centre, half, turn, MaskOf(9));
        (full ? hits : misses)++;
        wrong += physics->CheckBox(centre, half, turn, MaskOf(8)) != full;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 300);
}

// Short steep rays (a wheel's) meet a large unscaled mesh through its plan grid; the same mesh at
// half size on an object scaled by two goes through Bullet's own walk of its tree.
TEST_F(QueryTest, ShortRaysOnALargeMeshAgreeWithBulletsOwnWalk) {
    TwinGrounds({3, 1, -2}, true);
    Draw next{777};
    int hits = 0, misses = 0, wrong = 0;
    for (int i = 0; i < 4000; ++i) {
        const Vec3 origin{30 * next(), 2 + 1.5f * next(), 30 * next()};
        const Vec3 down = Vec3{0.6f * next(), -1, 0.6f * next()}.Normalized();
        const float length = 1 + 2 * std::fabs(next());
        RaycastHit a, b;
        const bool walked_hit = physics->Raycast(origin, down, length, b, MaskOf(9));
        const bool gridded_hit = physics->Raycast(origin, down, length, a, MaskOf(8));
        (walked_hit ? hits : misses)++;
        wrong += gridded_hit != walked_hit ||
                 (walked_hit &&
                  (Distance(a.point, b.point) > 1e-4f || Distance(a.normal, b.normal) > 1e-4f));
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(hits, 800);
    EXPECT_GT(misses, 800);
}

// Bodies meet a large unscaled mesh through its plan grid too: boxes dropped all over it, across
// the grid's cell borders, come to rest on its surface, none sinking into it.
TEST_F(QueryTest, BodiesDroppedOnALargeMeshRestOnItsSurface) {
    GameObject& ground = world.CreateObject("ground");
    ground.layer = 8;
    ground.AddComponent<MeshCollider>().mesh = BumpyGround(2, true);
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 40; ++i)
        boxes.push_back(&DynamicBox("box" + std::to_string(i),
                                    {-21 + 1.05f * i, 2.5f, -19 + 0.97f * i}, Vec3::One() * 0.5f));
    Step(100);
    for (GameObject* box : boxes) {
        const Vec3 p = box->transform().position();
        RaycastHit under;
        // The box's centre sits between half its side and half its diagonal above the ground.
        ASSERT_TRUE(physics->Raycast(p, {0, -1, 0}, 3, under, MaskOf(8))) << box->name;
        EXPECT_GT(under.distance, 0.2f) << box->name;
        EXPECT_LT(under.distance, 0.5f) << box->name;
    }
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
    // The yes/no query agrees, on the mask and with triggers.
    EXPECT_TRUE(physics->CheckBox(centre, half));
    EXPECT_FALSE(physics->CheckBox(centre, {0.5f, 0.4f, 0.5f}, Quat::Identity(), MaskOf(8)));
    EXPECT_TRUE(physics->CheckBox({3, 0.5f, 0}, {0.2f, 0.2f, 0.2f}, Quat::Identity(), MaskOf(8)));
    EXPECT_FALSE(physics->CheckBox({0, 0.5f, 2}, {0.2f, 0.2f, 0.2f}));
    EXPECT_TRUE(physics->CheckBox({0, 0.5f, 2}, {0.2f, 0.2f, 0.2f}, Quat::Identity(), kAllLayers,
                                  QueryTriggers::kCollide));
    EXPECT_FALSE(physics->CheckBox({0, 5, 0}, half));
    (void)a;
}

// The analytic shapes the ray table checks against, in the collider's own frame (centred on the
// collider, turned with its object), scale already applied.
struct Solid {
    enum Kind { kBox, kSphere, kCapsule } kind = kBox;
    Vec3 half;          // box half extents
    float radius = 0;   // sphere and capsule
    float segment = 0;  // capsule: half length of the core segment along local Y

    // Entry distance and outward normal (local) of a ray starting outside, grown by `pad`.
    bool LocalHit(Vec3 o, Vec3 d, float pad, float& t, Vec3& n) const {
        switch (kind) {
            case kBox: {
                float enter = -1e30f, leave = 1e30f;
                for (int i = 0; i < 3; ++i) {
                    float h = half[i] + pad;
                    if (std::fabs(d[i]) < 1e-9f) {
                        if (std::fabs(o[i]) > h)
                            return false;
                        continue;
                    }
                    float a = (-h - o[i]) / d[i], b = (h - o[i]) / d[i];
                    if (std::min(a, b) > enter) {
                        enter = std::min(a, b);
                        n = Vec3::Zero();
                        n[i] = d[i] > 0 ? -1.0f : 1.0f;
                    }
                    leave = std::min(leave, std::max(a, b));
                }
                t = enter;
                return enter <= leave && enter >= 0;
            }
            case kSphere:
                return SphereHit(o, d, Vec3::Zero(), radius + pad, t, n);
            case kCapsule: {
                float r = radius + pad, best = 1e30f;
                Vec3 bn;
                float tt;
                Vec3 nn;
                for (float y : {-segment, segment})
                    if (SphereHit(o, d, {0, y, 0}, r, tt, nn) && tt < best)
                        best = tt, bn = nn;
                // The side: x² + z² = r² with |y| within the segment.
                float a = d.x * d.x + d.z * d.z, b = o.x * d.x + o.z * d.z,
                      c = o.x * o.x + o.z * o.z - r * r, disc = b * b - a * c;
                if (a > 1e-12f && disc >= 0) {
                    tt = (-b - std::sqrt(disc)) / a;
                    Vec3 p = o + d * tt;
                    if (tt >= 0 && std::fabs(p.y) <= segment && tt < best)
                        best = tt, bn = Vec3{p.x, 0, p.z} * (1 / r);
                }
                t = best, n = bn;
                return best < 1e30f;
            }
        }
        return false;
    }
    bool Inside(Vec3 p, float pad) const {
        switch (kind) {
            case kBox:
                return std::fabs(p.x) < half.x + pad && std::fabs(p.y) < half.y + pad &&
                       std::fabs(p.z) < half.z + pad;
            case kSphere:
                return p.Length() < radius + pad;
            case kCapsule:
                return Distance(p, {0, Clamp(p.y, -segment, segment), 0}) < radius + pad;
        }
        return false;
    }
    static bool SphereHit(Vec3 o, Vec3 d, Vec3 c, float r, float& t, Vec3& n) {
        Vec3 m = o - c;
        float b = Dot(m, d), disc = b * b - (Dot(m, m) - r * r);
        if (disc < 0 || -b - std::sqrt(disc) < 0)
            return false;
        t = -b - std::sqrt(disc);
        n = (m + d * t) * (1 / r);
        return true;
    }
    // Rays that pass within `kGrey` of the surface, graze it, or land near a box edge, where
    // the engine may round corners, are not judged.
    static constexpr float kGrey = 0.05f;
    bool Judged(Vec3 o, Vec3 d, float max_distance) const {
        float t0, t1;
        Vec3 n;
        if (Inside(o, kGrey))
            return false;
        bool in = LocalHit(o, d, -kGrey, t0, n) && t0 <= max_distance;
        bool out = LocalHit(o, d, kGrey, t1, n) && t1 <= max_distance;
        if (in != out)
            return false;
        if (!LocalHit(o, d, 0, t0, n))
            return true;
        if (std::fabs(Dot(n, d)) < 0.2f)
            return false;
        Vec3 p = o + d * t0;
        int near_bounds = 0;
        for (int i = 0; i < 3; ++i) near_bounds += std::fabs(p[i]) > half[i] - kGrey;
        return kind != kBox || near_bounds < 2;
    }
};

struct RayCase {
    const char* name;
    // Builds the shape in `w` and returns the collider the rays must hit.
    std::function<Collider&(World& w)> build;
    Solid solid;  // kind and sizes; the pose is read from the built collider
    // Optional: changes the collider once it is live; the rays follow a SyncTransforms.
    std::function<void(Collider&)> change = nullptr;
};

std::shared_ptr<TriangleMesh> BoxMesh(Vec3 half) {
    auto m = std::make_shared<TriangleMesh>();
    for (int i = 0; i < 8; ++i)
        m->vertices.push_back(
            {i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z});
    // Two triangles per face, wound outward.
    m->indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

TEST(QueryRayTable, RaysFromAllAroundMatchTheAnalyticShapes) {
    auto object = [](World& w, Vec3 position, Vec3 euler, Vec3 scale = Vec3::One()) -> GameObject& {
        GameObject& o = w.CreateObject("shape");
        o.transform().SetPosition(position);
        o.transform().SetEulerAngles(euler);
        o.transform().SetLocalScale(scale);
        return o;
    };
    auto box = [](GameObject& o, Vec3 size, Vec3 center = Vec3::Zero()) -> Collider& {
        auto& b = o.AddComponent<BoxCollider>();
        b.size = size;
        b.center = center;
        return b;
    };
    Solid unit{Solid::kBox, {0.5f, 0.5f, 0.5f}};
    std::vector<RayCase> cases = {
        {"unit box", [&](World& w) -> Collider& { return box(object(w, {}, {}), Vec3::One()); },
         unit},
        {"30x40x25 box",
         [&](World& w) -> Collider& {
             return box(object(w, {3, -2, 7}, {}), {30, 40, 25});
         },
         {Solid::kBox, {15, 20, 12.5f}}},
        {"0.3x0.4x0.25 box",
         [&](World& w) -> Collider& {
             return box(object(w, {0, 0.2f, 0}, {0, 15, 0}), {0.3f, 0.4f, 0.25f});
         },
         {Solid::kBox, {0.15f, 0.2f, 0.125f}}},
        {"thin turned plank",
         [&](World& w) -> Collider& {
             return box(object(w, {-4, 1, 2}, {30, 45, 10}), {0.2f, 3, 8});
         },
         {Solid::kBox, {0.1f, 1.5f, 4}}},
        {"scaled turned box",
         [&](World& w) -> Collider& {
             return box(object(w, {1, 2, 3}, {0, 70, 20}, {2, 0.5f, 1.5f}), {2, 1, 3});
         },
         {Solid::kBox, {2, 0.25f, 2.25f}}},
        {"offset child box",
         [&](World& w) -> Collider& {
             GameObject& parent = object(w, {5, 2, -3}, {0, 30, 0});
             GameObject& child = w.CreateObject("child", &parent);
             child.transform().SetLocalPosition({1, 0.5f, 2});
             child.transform().SetLocalEulerAngles({20, 0, 0});
             return box(child, {1.5f, 0.8f, 2}, {0.3f, 0, -0.2f});
         },
         {Solid::kBox, {0.75f, 0.4f, 1}}},
        {"offset box of a body",
         [&](World& w) -> Collider& {
             GameObject& body = object(w, {0, 3, 0}, {10, 200, 0});
             World::BuildBatch batch(w);
             auto& rb = body.AddComponent<Rigidbody>();
             rb.is_kinematic = true;
             rb.SetCenterOfMass({-1, 0.5f, 2});
             GameObject& arm = w.CreateObject("arm", &body);
             arm.transform().SetLocalPosition({2, 0, 1});
             arm.transform().SetLocalEulerAngles({0, 0, 35});
             return box(arm, {3, 0.4f, 0.6f}, {0.5f, 0, 0});
         },
         {Solid::kBox, {1.5f, 0.2f, 0.3f}}},
        {"scaled offset box under a scaled parent",
         [&](World& w) -> Collider& {
             GameObject& parent = object(w, {-2, 1, 4}, {0, -40, 0}, Vec3::One() * 2);
             GameObject& child = w.CreateObject("child", &parent);
             child.transform().SetLocalPosition({0.5f, 0, 1});
             child.transform().SetLocalEulerAngles({0, 0, 30});
             child.transform().SetLocalScale({1.5f, 0.5f, 1});
             return box(child, {1, 2, 1}, {0.4f, -0.6f, 0.2f});
         },
         {Solid::kBox, {1.5f, 1, 1}}},
        {"falling box of a dynamic body",
         [&](World& w) -> Collider& {
             GameObject& o = object(w, {0, 5, 0}, {25, 60, 5});
             World::BuildBatch batch(w);
             Collider& b = box(o, {2, 1, 0.5f}, {0, 0.3f, 0});
             o.AddComponent<Rigidbody>().mass = 5;
             return b;
         },
         {Solid::kBox, {1, 0.5f, 0.25f}}},
        {"box moved, turned and resized once live",
         [&](World& w) -> Collider& { return box(object(w, {}, {}), Vec3::One()); },
         {Solid::kBox, {1.25f, 0.5f, 2}},
         [](Collider& c) {
             static_cast<BoxCollider&>(c).size = {2.5f, 1, 4};
             c.game_object().transform().SetPosition({7, -3, 2});
             c.game_object().transform().SetEulerAngles({0, 120, 15});
         }},
        {"turned box mesh",
         [&](World& w) -> Collider& {
             auto& m = object(w, {2, 0, 2}, {0, 25, 5}).AddComponent<MeshCollider>();
             m.mesh = BoxMesh({2, 1, 3});
             return m;
         },
         {Solid::kBox, {2, 1, 3}}},
        {"sphere",
         [&](World& w) -> Collider& {
             auto& s = object(w, {1, 1, 1}, {}).AddComponent<SphereCollider>();
             s.radius = 1.5f;
             s.center = {0, 0.5f, 0};
             return s;
         },
         {Solid::kSphere, {}, 1.5f}},
        {"turned capsule",
         [&](World& w) -> Collider& {
             auto& c = object(w, {0, 1, -2}, {40, 0, 60}).AddComponent<CapsuleCollider>();
             c.radius = 0.5f;
             c.height = 3;
             return c;
         },
         {Solid::kCapsule, {}, 0.5f, 1}},
    };
    for (const RayCase& rc : cases) {
        World w;
        PhysicsWorld& physics = w.Provide<PhysicsWorld>(CreateBulletPhysics(w));
        Collider& target = rc.build(w);
        w.Frame(w.time().fixed_delta);
        if (rc.change) {
            rc.change(target);
            physics.SyncTransforms();
        }
        const Solid& s = rc.solid;
        const Transform& pose = target.game_object().transform();
        Vec3 center = pose.TransformPoint(target.center);
        Quat rotation = pose.rotation();
        Vec3 extent = rc.solid.kind == Solid::kBox
                          ? rc.solid.half
                          : Vec3::One() * (rc.solid.radius + rc.solid.segment);
        float size = extent.Length();
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
        };
        int wrong = 0, rays = 0;
        std::ostringstream report;
        for (int i = 0; i < 600; ++i) {
            Vec3 from;
            do from = {next(), next(), next()};
            while (from.LengthSquared() > 1 || from.LengthSquared() < 0.01f);
            // From just outside to far off; some rays are endless.
            float reach = size * (1.2f + 1.5f * (next() + 1)) + 0.3f;
            from = center + rotation * (from.Normalized() * reach);
            Vec3 aim = center + rotation * Scale(extent * 1.3f, {next(), next(), next()});
            Vec3 dir = (aim - from).Normalized();
            if (i % 3 == 2) {
                // Straight along a world or a shape axis, as probes down onto the ground are.
                Vec3 axis;
                axis[i / 3 % 3] = i / 9 % 2 ? 1.0f : -1.0f;
                dir = i / 18 % 2 ? rotation * axis : axis;
                from = aim - dir * reach;
            } else if (i % 7 == 3) {
                // From close by, any way.
                from = center + rotation * Scale(extent * 1.3f, {next(), next(), next()});
                dir = (aim - from).Normalized();
            }
            float max_distance = i % 4 == 0   ? INFINITY
                                 : i % 4 == 1 ? reach * (0.5f + 0.5f * (next() + 1))
                                              : 2 * reach;
            Quat inv = rotation.Inverse();
            Vec3 lo = inv * (from - center), ld = inv * dir;
            if (!s.Judged(lo, ld, max_distance))
                continue;
            ++rays;
            float t = 0;
            Vec3 n;
            bool expect = s.LocalHit(lo, ld, 0, t, n) && t <= max_distance;
            RaycastHit hit;
            bool got = physics.Raycast(from, dir, max_distance, hit);
            Vec3 normal = rotation * n;
            bool ok = got == expect;
            if (ok && got)
                ok = hit.collider.get() == &target && std::fabs(hit.distance - t) < 0.01f &&
                     Distance(hit.point, from + dir * t) < 0.01f &&
                     Distance(hit.normal, normal) < 0.02f;
            if (ok && got) {
                // Box overlaps must agree: a small box on the hit point touches the shape, one
                // just off the surface does not, whether listed or only asked about.
                Vec3 p = from + dir * t;
                auto touches = [&](Vec3 c, bool expected) {
                    Vec3 half = Vec3::One() * 0.02f;
                    auto found = physics.OverlapBox(c, half, rotation);
                    bool listed = std::find(found.begin(), found.end(), &target) != found.end();
                    return listed == expected && physics.CheckBox(c, half, rotation) == expected;
                };
                ok = touches(p, true) && touches(p + normal * 0.08f, false);
            }
            if (!ok && ++wrong <= 8)
                report << "\n  ray " << i << ": expected " << (expect ? "hit" : "miss") << " at "
                       << t << " normal " << normal.x << "," << normal.y << "," << normal.z
                       << "; got " << (got ? "hit" : "miss") << " at " << hit.distance << " normal "
                       << hit.normal.x << "," << hit.normal.y << "," << hit.normal.z;
        }
        EXPECT_EQ(wrong, 0) << rc.name << ": " << wrong << " of " << rays << " rays wrong"
                            << report.str();
        EXPECT_GT(rays, 100) << rc.name;
    }
}

}  // namespace
}  // namespace physics_test
