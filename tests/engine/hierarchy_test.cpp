// Transforms, look-ups, copies of templates and weak references.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/world.h"

using namespace engine;

namespace {

// Builds small object trees in a World and checks poses, version numbers, searches, copies and
// weak references against values worked out by hand or from the local transforms. The structs here
// are minimal components: some exist to be found, Saddle derives from Seat to test searches by
// base type, and Bike holds references that a copy must redirect. Several tests run a table of
// changes on one tree, where each change builds on those before it, so the order of the entries
// matters.
struct Wheel : Cloneable<Wheel> {
    float radius = 0.3f;
};
struct Seat : Cloneable<Seat> {};
// Being final, it can have no further subclasses, but a search for Seat must still find it.
struct Saddle final : Cloneable<Saddle, Seat> {};
struct Bike : Cloneable<Bike> {
    Ref<Wheel> front;
    Ref<GameObject> elsewhere;
    // Each reference has to be passed to Apply. One left out would make a copied bike point at the
    // template's wheel; one whose target is outside the copied tree comes back unchanged.
    void RemapRefs(const RefRemap& remap) override {
        remap.Apply(front);
        remap.Apply(elsewhere);
    }
};

// Compares with a tolerance, because rotations through sines and cosines leave small rounding
// errors.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Hierarchy, WorldAndLocalPoses) {
    World world;
    auto& parent = world.CreateObject("parent");
    parent.transform().SetLocalPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    auto& child = world.CreateObject("child", &parent);
    child.transform().SetLocalPosition({0, 0, 1});
    // The scale doubles (0, 0, 1) to (0, 0, 2), the quarter turn about Y swings it to (2, 0, 0),
    // and the parent's position adds 10.
    ExpectNear(child.transform().position(), {12, 0, 0});
    ExpectNear(child.transform().forward(), {1, 0, 0});
    ExpectNear(parent.transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    child.transform().SetPosition({10, 4, 0});
    // The way back: (10, 4, 0) less the parent's position is (0, 4, 0), the turn about Y leaves it
    // alone, and the scale of 2 halves it.
    ExpectNear(child.transform().local_position(), {0, 2, 0});

    // Re-parenting keeps the world pose by default.
    auto& other = world.CreateObject("other");
    other.transform().SetLocalPosition({0, 1, 0});
    child.transform().SetParent(&other);
    ExpectNear(child.transform().position(), {10, 4, 0});
    // The new parent has no scale of its own, so the child's local scale must have taken over the
    // old parent's 2.
    ExpectNear(child.transform().lossy_scale(), {2, 2, 2});
    // A cycle is refused.
    other.transform().SetParent(&child);
    // The child is already below this object, so the refused call has to leave it a root.
    EXPECT_EQ(other.transform().parent(), nullptr);
}

TEST(Hierarchy, CachedWorldPosesFollowEveryChangeAbove) {
    World world;
    auto& top = world.CreateObject("top");
    auto& mid = world.CreateObject("mid", &top);
    auto& leaf = world.CreateObject("leaf", &mid);
    auto& elsewhere = world.CreateObject("elsewhere");
    elsewhere.transform().SetLocalPosition({0, 5, 0});
    mid.transform().SetLocalPosition({0, 0, 2});
    leaf.transform().SetLocalPosition({1, 0, 0});
    // Each change is made after the leaf's pose was read, so a stale cache would show.
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes pile up and cover each level above the leaf as well as the leaf itself.
    // Reordering them alters the poses that later entries start from.
    const Case cases[] = {
        {"top field",
         [&] {
             top.transform().SetLocalPosition({3, 0, 0});
         }},
        {"top turned", [&] { top.transform().SetLocalRotation(Quat::Euler(0, 90, 0)); }},
        {"mid scaled",
         [&] {
             mid.transform().SetLocalScale({2, 2, 2});
         }},
        // A stretch above a turn shears: only the level-by-level product holds there.
        {"top stretched",
         [&] {
             top.transform().SetLocalScale({1, 3, 0.5f});
         }},
        {"mid turned", [&] { mid.transform().SetLocalRotation(Quat::Euler(30, 0, 45)); }},
        {"mid placed",
         [&] {
             mid.transform().SetPosition({-4, 1, 0});
         }},
        {"leaf field",
         [&] {
             leaf.transform().SetLocalPosition({0, 1, 0});
         }},
        {"re-parented", [&] { mid.transform().SetParent(&elsewhere, false); }},
        {"new parent moved",
         [&] {
             elsewhere.transform().Translate({0, 0, 7}, Space::kWorld);
         }},
    };
    for (const Case& c : cases) {
        (void)leaf.transform().position();
        (void)leaf.transform().rotation();
        (void)leaf.transform().LocalToWorld();
        c.change();
        const Transform& t = leaf.transform();
        const Transform& m = mid.transform();
        // Rebuilt from local values, so the leaf's cache plays no part in it. The parent is looked
        // up each time, because one of the changes moves the middle object from one root to
        // another.
        Mat4 expected = m.parent()->transform().LocalToWorld() *
                        Mat4::TRS(m.local_position(), m.local_rotation(), m.local_scale()) *
                        Mat4::TRS(t.local_position(), t.local_rotation(), t.local_scale());
        SCOPED_TRACE(c.what);
        ExpectNear(t.position(), expected.MultiplyPoint(Vec3::Zero()));
        ExpectNear(t.TransformPoint({0, 0, 1}), expected.MultiplyPoint({0, 0, 1}));
        // Directions are checked against the product of the rotations, since a matrix with uneven
        // scale would bend them.
        ExpectNear(t.forward(),
                   (m.parent()->transform().rotation() * m.local_rotation() * t.local_rotation()) *
                       Vec3::Forward());
        // Scales multiply axis by axis, and the leaf's is always 1. Once the top is stretched to
        // (1, 3, 0.5) above a middle scaled by 2, the result is (2, 6, 1).
        ExpectNear(t.lossy_scale(), Scale(m.parent()->transform().local_scale(), m.local_scale()));
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(t.LocalToWorld().m[i], expected.m[i], 1e-4);
    }
}

TEST(Hierarchy, ChainsDeeperThanAFewLevelsFollowAChangeAtAnyLevel) {
    World world;
    // The first object stays at the origin and each of the 39 below it is one unit further along
    // X, which puts the last at 39.
    std::vector<GameObject*> chain{&world.CreateObject("0")};
    for (int i = 1; i < 40; ++i) {
        chain.push_back(&world.CreateObject(std::to_string(i), chain.back()));
        chain.back()->transform().SetLocalPosition({1, 0, 0});
    }
    const Transform& bottom = chain.back()->transform();
    ExpectNear(bottom.position(), {39, 0, 0});
    // Takes the root, two levels in between and the bottom's direct parent.
    for (int level : {0, 5, 20, 38}) {
        chain[level]->transform().SetLocalRotation(Quat::Euler(0, 0, 90));
        // The rest of the chain stays straight along the turned object's own X axis. Turning level
        // 5 leaves 34 units, now pointing up, so the bottom is at (5, 34, 0).
        ExpectNear(bottom.position(),
                   chain[level]->transform().TransformPoint({39.0f - level, 0, 0}));
        // Undone so that the next level starts from a straight chain, and a second chance to catch
        // a stale pose.
        chain[level]->transform().SetLocalRotation(Quat::Identity());
        ExpectNear(bottom.position(), {39, 0, 0});
    }
}

// Bullet is told of a move only when the version changes: a write of the bits already held,
// or a value written and then written back, is no move; any other write here or above is.
TEST(Hierarchy, VersionChangesExactlyWhenTheChainWasWrittenWithOtherBits) {
    World world;
    auto& top = world.CreateObject("top");
    auto& leaf = world.CreateObject("leaf", &top);
    auto& elsewhere = world.CreateObject("elsewhere");
    Transform& t = leaf.transform();
    t.SetLocalPosition({1, 2, 3});
    struct Case {
        const char* what;
        std::function<void()> write;
        bool moves;
    };
    // Each entry starts from what the earlier ones wrote. The entries that expect no move rely on
    // the position (1, 2, 3) and the identity rotation still being in place.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"same position",
         [&] {
             t.SetLocalPosition({1, 2, 3});
         },
         false},
        {"same rotation and scale",
         [&] {
             t.SetLocalRotation(Quat::Identity());
             t.SetLocalScale(Vec3::One());
         },
         false},
        {"written and written back",
         [&] {
             // The version is not read between the two writes, so only the final bits count.
             t.SetLocalPositionAndRotation({4, 5, 6}, Quat::Euler(0, 30, 0));
             t.SetLocalPositionAndRotation({1, 2, 3}, Quat::Identity());
         },
         false},
        {"negative zero",
         [&] {
             // Negative zero equals zero in a float comparison but has another sign bit, so this
             // catches a version that compares values instead of bits.
             top.transform().SetLocalPosition({-0.0f, 0, 0});
         },
         true},
        {"position",
         [&] {
             t.SetLocalPosition({1, 2, 4});
         },
         true},
        {"scale",
         [&] {
             t.SetLocalScale({1, 2, 1});
         },
         true},
        {"parent turned", [&] { top.transform().SetLocalRotation(Quat::Euler(0, 0, 10)); }, true},
        {"re-parented in place", [&] { leaf.transform().SetParent(&elsewhere, false); }, true},
    };
    for (const Case& c : cases) {
        // Reading the version here also settles earlier writes, so the comparison below covers
        // this entry's write alone.
        const uint64_t before = t.version();
        c.write();
        EXPECT_EQ(t.version() != before, c.moves) << c.what;
        // Asking twice must give the same number: reading is not a move.
        EXPECT_EQ(t.version(), t.version()) << c.what;
    }
}

TEST(Hierarchy, LookUps) {
    World world;
    auto& root = world.CreateObject("root");
    root.tag = "Player";
    auto& a = world.CreateObject("a", &root);
    auto& b = world.CreateObject("b", &a);
    b.AddComponent<Wheel>();
    // Switches off the parent only. The wheel's object keeps its own active flag but counts as
    // hidden, which the searches below must respect.
    a.SetActive(false);
    EXPECT_EQ(root.transform().Find("a/b"), &b);  // hidden children found by path
    EXPECT_EQ(root.GetComponentInChildren<Wheel>(), nullptr);
    // Passing true includes hidden objects.
    EXPECT_NE(root.GetComponentInChildren<Wheel>(true), nullptr);
    EXPECT_EQ(world.FindFirst<Wheel>(), nullptr);
    EXPECT_NE(world.FindFirst<Wheel>(true), nullptr);
    EXPECT_EQ(world.Find("b"), nullptr);
    a.SetActive(true);
    EXPECT_EQ(world.Find("b"), &b);
    EXPECT_EQ(world.FindWithTag("Player"), &root);
    auto& bike = root.AddComponent<Bike>();
    // The search climbs from b past a to the root.
    EXPECT_EQ(b.GetComponentInParent<Bike>(), &bike);
    EXPECT_EQ(root.GetComponentsInChildren<Wheel>().size(), 1u);
}

TEST(Hierarchy, SearchesTellAFinalTypeFromItsBaseAndKeepSceneOrder) {
    World world;
    auto& first = world.CreateObject("first");
    auto& seat = first.AddComponent<Seat>();
    auto& second = world.CreateObject("second");
    second.AddComponent<Wheel>();
    auto& saddle = second.AddComponent<Saddle>();
    auto& later = second.AddComponent<Saddle>();
    // A plain Seat must not pass for the type derived from it.
    EXPECT_EQ(first.GetComponent<Saddle>(), nullptr);
    EXPECT_EQ(second.GetComponent<Saddle>(), &saddle);
    EXPECT_EQ(world.FindFirst<Saddle>(), &saddle);
    EXPECT_EQ(world.FindFirst<Seat>(), &seat);
    EXPECT_EQ(world.FindAll<Saddle>(), (std::vector<Saddle*>{&saddle, &later}));
    // Results follow the order of the objects in the scene, and within one object the order in
    // which components were added.
    EXPECT_EQ(world.FindAll<Seat>(), (std::vector<Seat*>{&seat, &saddle, &later}));
    second.SetActive(false);
    EXPECT_EQ(world.FindFirst<Saddle>(), nullptr);
    // Switching the object off hides its components without removing them.
    EXPECT_EQ(world.FindFirst<Saddle>(true), &saddle);
}

TEST(Hierarchy, InstantiateCopiesTreeAndRemapsInternalRefs) {
    World world;
    auto& outside = world.CreateObject("outside");
    auto& templ = world.CreateObject("Bike");
    templ.transform().SetLocalPosition({1, 2, 3});
    auto& wheel_obj = world.CreateObject("wheel", &templ);
    auto& wheel = wheel_obj.AddComponent<Wheel>();
    wheel.radius = 0.5f;
    auto& bike = templ.AddComponent<Bike>();
    bike.front = &wheel;
    bike.elsewhere = &outside;
    // The copy takes over this state, so it starts inactive and has to be switched on by hand.
    templ.SetActive(false);

    GameObject& copy = world.Instantiate(templ);
    EXPECT_EQ(copy.name, "Bike(Clone)");
    EXPECT_FALSE(copy.active_self());
    copy.SetActive(true);
    auto* copied = copy.GetComponent<Bike>();
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->front);
    EXPECT_NE(copied->front.get(), &wheel);  // points into the copy
    // Being different from the template's wheel is not enough; the reference must lead to the
    // wheel object in the copy's own tree.
    EXPECT_EQ(&copied->front->game_object(), copy.transform().Find("wheel"));
    EXPECT_FLOAT_EQ(copied->front->radius, 0.5f);
    EXPECT_EQ(copied->elsewhere.get(), &outside);  // references outside the copy stay
    // The copy is a root like its template, so its world position equals the copied local one.
    ExpectNear(copy.transform().position(), {1, 2, 3});

    Ref<Bike> copied_ref = copied;
    world.Destroy(copy);
    // The reference is empty straight after Destroy, with no frame run in between.
    EXPECT_FALSE(copied_ref);
    EXPECT_TRUE(bike.front);  // the template is untouched
}

TEST(Hierarchy, RefsReadEmptyOnceDestroyedAndNeverAliasANewObject) {
    World world;
    Ref<GameObject> first = &world.CreateObject("first");
    // Destroyed through the reference itself, which has to notice that its target is gone.
    world.Destroy(*first);
    EXPECT_FALSE(first);
    auto& second = world.CreateObject("second");  // may reuse the slot
    EXPECT_FALSE(first);
    EXPECT_TRUE(Ref<GameObject>(&second));
}

TEST(Layers, NamesMasksAndMatrix) {
    Layers layers;
    layers.SetName(8, "Bike");
    layers.SetName(9, "Road");
    EXPECT_EQ(layers.NameToLayer("Bike"), 8);
    EXPECT_EQ(layers.NameToLayer("Nope"), -1);
    EXPECT_EQ(layers.LayerToName(9), "Road");
    EXPECT_EQ(layers.LayerToName(40), "");
    // The unknown name adds no bit, so the mask is 256 + 512 = 768.
    EXPECT_EQ(layers.GetMask({"Bike", "Road", "Nope"}), (1u << 8) | (1u << 9));
    EXPECT_TRUE(layers.Collides(8, 9));
    // Set for (8, 9) and read back as (9, 8): the matrix is symmetric, and layers collide until
    // told otherwise.
    layers.SetCollides(8, 9, false);
    EXPECT_FALSE(layers.Collides(9, 8));
    EXPECT_EQ(layers.CollisionMask(8) & MaskOf(9), 0u);
}

}  // namespace
