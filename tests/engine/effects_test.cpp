// Effects that simulate on the CPU: particles and trails.

#include <gtest/gtest.h>

#include "engine/render/particle_emitter.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace {

using namespace engine;

TEST(ParticleEmitter, EmitsAtItsRateDiesOnTimeAndStopsWhenOff) {
    World w;
    auto& e = w.CreateObject("dust").AddComponent<ParticleEmitter>();
    e.emission_rate = 20;
    e.start_lifetime = 0.5f;
    e.start_color = {1, 0.5f, 0, 1};
    for (int i = 0; i < 10; ++i) w.Frame(0.02f);  // 0.2 s
    // 0.2 s at 20 a second gives 4, and none has reached its 0.5 s lifetime yet.
    EXPECT_EQ(e.particle_count(), 4);
    for (int i = 0; i < 40; ++i) w.Frame(0.02f);  // steady state: rate × lifetime
    // 20 × 0.5 = 10, give or take one for a birth or death that falls on a frame's edge.
    EXPECT_NEAR(e.particle_count(), 10, 1);
    EXPECT_EQ(e.particles().back().color.r, 1);
    EXPECT_LT(e.particles().front().color.a, e.particles().back().color.a) << "older ones fade";
    e.SetEmitting(false);
    // 30 frames are 0.6 s, longer than the 0.5 s lifetime, so the last particle emitted is gone
    // too.
    for (int i = 0; i < 30; ++i) w.Frame(0.02f);
    EXPECT_EQ(e.particle_count(), 0);
    e.max_particles = 5;
    // A burst works with steady emission switched off, but max_particles still cuts the 8 down to
    // 5.
    e.Emit(8);
    EXPECT_EQ(e.particle_count(), 5);
    w.time().time_scale = 0;
    // One unscaled second would outlive every particle, so the count holds only if ageing uses
    // scaled time.
    w.Frame(1);
    EXPECT_EQ(e.particle_count(), 5) << "frozen game time freezes particles";
}

TEST(ParticleEmitter, ConeKeepsDirections) {
    World w;
    auto& o = w.CreateObject("jet");
    o.transform().SetEulerAngles({0, 90, 0});  // forward is +X
    auto& e = o.AddComponent<ParticleEmitter>();
    e.SetEmitting(false);
    e.cone_angle = 10;
    e.gravity = Vec3::Zero();
    e.Emit(100);
    // No frame has run, so these are the velocities as emitted. The extra 0.01 degrees is for
    // rounding.
    for (const Particle& p : e.particles()) EXPECT_LE(Angle(p.velocity, Vec3::Right()), 10.01f);
}

TEST(TrailRenderer, LaysPointsAsItMovesAndForgetsOldOnes) {
    World w;
    auto& o = w.CreateObject("light");
    auto& t = o.AddComponent<TrailRenderer>();
    t.time = 0.1f;
    t.min_vertex_distance = 0.5f;
    // Each step of 1 exceeds the 0.5 minimum, and all five frames take 0.05 s, so no point reaches
    // the 0.1 s limit.
    for (int i = 0; i < 5; ++i) {
        o.transform().SetPosition({i * 1.0f, 0, 0});
        w.Frame(0.01f);
    }
    EXPECT_EQ(t.points().size(), 5u);
    o.transform().SetPosition({4.1f, 0, 0});  // too short a step for a new point
    w.Frame(0.01f);
    EXPECT_EQ(t.points().size(), 5u);
    EXPECT_FLOAT_EQ(t.points().back().position.x, 4.0f);
    for (int i = 0; i < 20; ++i) w.Frame(0.01f);
    EXPECT_LE(t.points().size(), 1u);
    o.SetActive(false);
    EXPECT_TRUE(t.points().empty());
}

}  // namespace
