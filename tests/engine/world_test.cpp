/*
 * Checks that one World::Frame call runs a component's Update exactly once on an object just
 * created.
 */
#include "engine/world.h"

#include <gtest/gtest.h>

namespace {
struct Probe : engine::Cloneable<Probe> {
    int updates = 0;
    void Update() override { ++updates; }
};
}  // namespace

TEST(WorldSmoke, Updates) {
    engine::World w;
    auto& o = w.CreateObject("a");
    auto& p = o.AddComponent<Probe>();
    w.Frame(0.016f);
    EXPECT_EQ(p.updates, 1);
}
