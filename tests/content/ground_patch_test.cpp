// A patch on the ground that follows a bike: straight below it (or ahead), fading with height,
// and, as its shade, only where no shadow map draws the bike's own shadow.

#include "content/ground_patch.h"

#include <gtest/gtest.h>

#include "engine/bullet/bullet_physics.h"
#include "engine/headless/headless_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace {

constexpr int kGroundLayer = 11;

class GroundPatchTest : public testing::Test {
protected:
    void SetUp() override {
        world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
        renderer = &world.Provide(engine::CreateHeadlessRenderer(world));
        // A slab whose top is at 0.5 m, and a sheet on another layer over it that the patch
        // must not settle on.
        engine::GameObject& ground = world.CreateObject("Ground");
        ground.layer = kGroundLayer;
        ground.transform().SetPosition({0, 0, 0});
        ground.AddComponent<engine::BoxCollider>().size = {40, 1, 40};
        engine::GameObject& sheet = world.CreateObject("Sheet");
        sheet.transform().SetPosition({0, 1.5f, 0});
        sheet.AddComponent<engine::BoxCollider>().size = {40, 0.2f, 40};
        bike = &world.CreateObject("Bike");
        bike->transform().SetPositionAndRotation({3, 0.5f, -2}, engine::Quat::Euler(0, 90, 0));
        engine::GameObject& o = world.CreateObject("Patch", bike);
        patch = &o.AddComponent<engine::MeshRenderer>(
            engine::MakePlane(1, 2), std::make_shared<engine::Material>(engine::Color::Black()));
        patch_of = &o.AddComponent<content::GroundPatch>();
        patch_of->target = engine::Ref<engine::GameObject>(*bike);
        patch_of->ground = engine::MaskOf(kGroundLayer);
        world.Frame(1.0f / 60);
    }

    engine::World world;
    engine::Renderer* renderer = nullptr;
    engine::GameObject* bike = nullptr;
    engine::MeshRenderer* patch = nullptr;
    content::GroundPatch* patch_of = nullptr;
};

TEST_F(GroundPatchTest, LiesUnderTheBikeAndFadesWithHeightWithoutAShadowMap) {
    struct Case {
        int quality;
        float height;  // of the bike over the ground's top
        bool shown;
    };
    float last_alpha = 1;
    for (Case c : {Case{0, 0, true}, Case{0, 2, true}, Case{0, 3.5f, true}, Case{0, 4.5f, false},
                   Case{1, 0, false}, Case{2, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", height " << c.height);
        renderer->SetQualityLevel(c.quality);
        bike->transform().SetPosition({3, 0.5f + c.height, -2});
        world.Frame(1.0f / 60);
        EXPECT_EQ(patch->enabled(), c.shown);
        if (!c.shown)
            continue;
        const engine::Vec3 at = patch->transform().position();
        EXPECT_NEAR(at.x, 3, 1e-3f);
        EXPECT_NEAR(at.z, -2, 1e-3f);
        EXPECT_NEAR(at.y, 0.53f, 0.01f);
        // Flat on the ground, along the bike's heading.
        EXPECT_NEAR(patch->transform().up().y, 1, 1e-3f);
        EXPECT_NEAR(patch->transform().forward().x, 1, 1e-3f);
        const float alpha = patch->material->color.a;
        EXPECT_LT(alpha, last_alpha + 1e-6f);
        EXPECT_GT(alpha, 0);
        last_alpha = alpha;
    }
}

TEST_F(GroundPatchTest, AHeadlightPoolLiesAheadAtEveryQuality) {
    patch_of->ahead = 4;
    patch_of->only_without_shadow_map = false;
    for (int quality = 0; quality < engine::Renderer::kQualityLevels; ++quality) {
        SCOPED_TRACE(quality);
        renderer->SetQualityLevel(quality);
        world.Frame(1.0f / 60);
        ASSERT_TRUE(patch->enabled());
        // The bike heads along +X.
        EXPECT_NEAR(patch->transform().position().x, 7, 1e-3f);
        EXPECT_NEAR(patch->transform().position().z, -2, 1e-3f);
    }
}

TEST_F(GroundPatchTest, WhereNothingIsSeenThePatchStaysPutUntilPicturesAreWanted) {
    renderer->SetQualityLevel(0);
    world.Frame(1.0f / 60);
    // The patch hangs under the bike: left alone, it keeps its place relative to it.
    const engine::Vec3 before = patch->transform().local_position();
    world.shows_pictures = false;
    bike->transform().SetPosition({3, 2.5f, -2});
    world.Frame(1.0f / 60);
    EXPECT_EQ(patch->transform().local_position(), before);
    world.shows_pictures = true;
    world.Frame(1.0f / 60);
    EXPECT_NEAR(patch->transform().position().y, 0.53f, 0.01f);
}

}  // namespace
