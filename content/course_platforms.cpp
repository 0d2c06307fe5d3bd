/*
 * Builds each course platform as a pair: an unseen object that hud::Platforms moves along a turned
 * track, and a visible kinematic deck with the collider. PlatformTrack sits on the unseen object
 * and links the two. Its LateUpdate reverses the speed at either end of the travel, and its
 * FixedUpdate steers the deck after the unseen object's place. Both do nothing until the
 * references they need are set.
 */
#include "content/course_platforms.h"

#include <algorithm>
#include <memory>
#include <string>

#include "content/city_builder.h"
#include "content/city_textures.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"
#include "hud/platforms.h"

namespace content {
namespace {

using engine::Vec3;

// How much of its lag behind the platform's place the deck makes up each step, besides moving
// at the platform's speed: enough that the two never drift apart, too little to jolt a rider.
constexpr float kCatchUp = 0.1f;

// A deck with sloped ends, its floor on its object's origin, the ends along local z.
std::shared_ptr<engine::Mesh> DeckMesh(const CoursePlatform& p) {
    auto m = std::make_shared<engine::Mesh>();
    // The length includes both slopes: with size.z = 10 and slope = 2, the ramps are centred at z
    // = -4 and 4 and the flat box between them is 6 long.
    const float h = p.size.y, half = p.size.z / 2, slope = p.slope;
    const auto ramp = engine::MakeRamp({p.size.x, h, slope});
    m->Append(*ramp,
              engine::Mat4::TRS({0, 0, -half + slope / 2}, engine::Quat::Identity(), Vec3::One()));
    m->Append(*ramp, engine::Mat4::TRS({0, 0, half - slope / 2}, engine::Quat::Euler(0, 180, 0),
                                       Vec3::One()));
    m->Append(*engine::MakeBox({p.size.x, h, p.size.z - 2 * slope}),
              engine::Mat4::TRS({0, h / 2, 0}, engine::Quat::Identity(), Vec3::One()));
    m->MarkDirty();
    return m;
}

// Only the two slopes and the top, with no sides or underside. The corners repeat DeckMesh's
// dimensions by hand, so a change of shape must be made in both.
void AddDeckCollider(engine::GameObject& deck, const CoursePlatform& p) {
    const float hx = p.size.x / 2, h = p.size.y, half = p.size.z / 2, top = half - p.slope;
    deck.AddComponent<engine::MeshCollider>().SetMesh(
        {{-hx, 0, -half},
         {hx, 0, -half},
         {-hx, h, -top},
         {hx, h, -top},
         {-hx, h, top},
         {hx, h, top},
         {-hx, 0, half},
         {hx, 0, half}},
        {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5, 4, 6, 5, 5, 6, 7});
}

}  // namespace

float PlatformTrack::local_z() const {
    return transform().local_position().z;
}

void PlatformTrack::Awake() {
    // The object must already stand at its start here, since travelled() measures from this value.
    start_z_ = local_z();
}

void PlatformTrack::LateUpdate() {
    if (!platform)
        return;
    const float done = travelled();
    // Testing the sign of the speed prevents a second flip while the platform is still at the end.
    // With travel 10 and speed 2, reaching 10.03 puts it back at 10 with speed -2, and the next
    // frame no longer matches.
    if ((done >= travel && platform->speed > 0) || (done <= 0 && platform->speed < 0)) {
        Vec3 p = transform().local_position();
        p.z = start_z_ - std::clamp(done, 0.0f, travel);
        transform().SetLocalPosition(p);
        platform->speed = -platform->speed;
    }
}

void PlatformTrack::FixedUpdate() {
    if (!platform || !deck)
        return;
    // The platform moves along its parent's −z, so the parent's rotation gives the direction;
    // without a parent it is the world's −z.
    const engine::GameObject* track = transform().parent();
    const Vec3 back = track ? track->transform().rotation() * Vec3{0, 0, -1} : Vec3{0, 0, -1};
    const Vec3 at = deck->transform().position(), place = transform().position();
    // The speed term keeps pace and the second closes a tenth of the gap: a lag of 0.5 m becomes
    // 0.45 m after one step if the place moves at the same speed.
    deck->MovePosition(at + back * (platform->speed * world().time().delta()) +
                       (place - at) * kCatchUp);
}

void PlatformTrack::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(platform);
    remap.Apply(deck);
}

void BuildCoursePlatforms(engine::World& world, engine::GameObject& parent,
                          const std::vector<ParkourCourse>& courses) {
    const CityTextures textures = CityTextures::Create();
    auto look = std::make_shared<engine::Material>(engine::Color{1, 0.9f, 0.55f, 1});
    look->texture = textures.ramp;
    for (const ParkourCourse& course : courses)
        for (const CoursePlatform& p : course.platforms) {
            const std::string name = "Platform L" + std::to_string(course.level);
            // Platforms moves along its parent's −z: the track turns that along the lane, back
            // towards the rider.
            engine::GameObject& track = world.CreateObject(name + " Track", &parent);
            track.transform().SetLocalPosition({p.center.x, 0, p.center.z});
            track.transform().SetLocalRotation(engine::Quat::Euler(0, p.yaw, 0));
            engine::GameObject& place = world.CreateObject(name, &track);
            auto& platform = place.AddComponent<hud::Platforms>();
            platform.speed = p.speed;

            // A sibling of the track rather than its child, given the same position and yaw so
            // that it starts with no gap to make up.
            engine::GameObject& deck = world.CreateObject(name + " Deck", &parent);
            deck.layer = kRoadLayer;
            deck.tag = "street";
            deck.transform().SetLocalPosition({p.center.x, 0, p.center.z});
            deck.transform().SetLocalRotation(engine::Quat::Euler(0, p.yaw, 0));
            deck.AddComponent<engine::MeshRenderer>(DeckMesh(p), look);
            // The body before its collider, which then joins it rather than the static world.
            auto& body = deck.AddComponent<engine::Rigidbody>();
            body.is_kinematic = true;
            body.use_gravity = false;
            AddDeckCollider(deck, p);

            auto& rail = place.AddComponent<PlatformTrack>();
            rail.travel = p.travel;
            rail.platform = platform;
            rail.deck = body;
        }
}

}  // namespace content
