#include "content/bike_builder.h"

#include <algorithm>
#include <memory>
#include <string>

#include "content/city_builder.h"
#include "content/city_look.h"
#include "content/city_textures.h"
#include "content/ground_patch.h"
#include "content/procedural_clips.h"
#include "content/rider_figure.h"
#include "content/sounds/sound_bank.h"
#include "engine/animation/animator.h"
#include "engine/animation/ragdoll.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/world.h"
#include "hud/in_air_controls.h"
#include "races/checkpoint_resetter.h"
#include "vehicle/bike_animation.h"
#include "vehicle/bike_control.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// Vertical layout shared by every bike: the root rides 1.1 m up and the axles hang 0.73 m below
// it, which the springs hold at rest with the wheels on the road.
constexpr float kAxleDrop = -0.73f;
// 220 kg of bike and an 80 kg rider: what the suspension and torque figures are tuned for.
constexpr float kBodyMass = 300;
// Per airborne wheel, N: with both wheels off, about 0.7 g more on the way down. A small ramp at
// 50 … 80 gives a flight of 0.5 … 1 s, the big ones at full speed 1 … 1.5 s, steeper ramps more.
constexpr float kAirDownForce = 1000;

struct Painter {
    engine::World& world;
    std::shared_ptr<engine::Material> Solid(Color c) {
        return std::make_shared<engine::Material>(c);
    }
    std::shared_ptr<engine::Material> Glow(Color c, float strength) {
        auto m = std::make_shared<engine::Material>(c);
        m->emission = c * strength;
        return m;
    }
    GameObject& Part(GameObject& parent, const char* name, std::shared_ptr<engine::Mesh> mesh,
                     std::shared_ptr<engine::Material> material, Vec3 at, Vec3 euler = {},
                     Vec3 scale = Vec3::One()) {
        GameObject& o = world.CreateObject(name, &parent);
        o.layer = kBikeLayer;
        o.transform().SetLocalPosition(at);
        o.transform().SetLocalRotation(Quat::Euler(euler));
        o.transform().SetLocalScale(scale);
        o.AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
        return o;
    }
};

void BuildWheelLook(Painter& p, GameObject& wheel, const BikeLook& look) {
    auto tyre = p.Solid({0.06f, 0.06f, 0.07f, 1});
    auto rim = p.Solid(look.accent);
    float r = look.wheel_radius;
    // Tyre ring in the wheel's YZ plane: the torus lies in XZ, so turn it about Z.
    p.Part(wheel, "Tyre", engine::MakeTorus(r - 0.06f, 0.06f, 20, 6), tyre, {}, {0, 0, 90});
    p.Part(wheel, "Rim", engine::MakeCylinder(r - 0.1f, 0.05f, 16), rim, {}, {0, 0, 90});
    // Spokes show the wheel turning.
    for (int i = 0; i < 3; ++i)
        p.Part(wheel, "Spoke", engine::MakeBox({0.03f, 2 * (r - 0.1f), 0.04f}), rim, {},
               {60.0f * i, 0, 0});
}

// What gives each style its outline beyond the bodywork: screens, boxes, bars and guards, and a
// stripe in the accent colour along the tank.
void BuildStyleDetails(Painter& p, GameObject& body, GameObject& bar, const BikeLook& look) {
    const float seat_y = kAxleDrop + look.seat_height;
    auto accent = p.Solid(look.accent);
    auto chrome = p.Solid({0.8f, 0.8f, 0.85f, 1});
    auto black = p.Solid({0.06f, 0.06f, 0.07f, 1});
    auto screen = p.Solid({0.2f, 0.26f, 0.32f, 1});
    p.Part(body, "TankStripe", engine::MakeBox({0.08f, 0.21f, 0.47f}), accent,
           {0, seat_y + 0.005f, 0.28f}, {-6, 0, 0});
    switch (look.style) {
        case FairingStyle::kNaked:
            p.Part(bar, "HeadlightBezel", engine::MakeTorus(0.1f, 0.022f, 16, 6), chrome,
                   {0, -0.12f, 0.14f}, {90, 0, 0});
            p.Part(body, "Radiator", engine::MakeBox({0.3f, 0.24f, 0.05f}), black,
                   {0, kAxleDrop + 0.3f, 0.36f}, {-10, 0, 0});
            break;
        case FairingStyle::kSport:
            p.Part(body, "Windscreen", engine::MakeBox({0.34f, 0.2f, 0.02f}), screen,
                   {0, seat_y + 0.22f, 0.72f}, {-55, 0, 0});
            p.Part(body, "TailHump", engine::MakeBox({0.24f, 0.12f, 0.22f}), accent,
                   {0, seat_y + 0.1f, -0.45f}, {8, 0, 0});
            break;
        case FairingStyle::kTourer:
            p.Part(body, "Windscreen", engine::MakeBox({0.5f, 0.4f, 0.02f}), screen,
                   {0, seat_y + 0.4f, 0.72f}, {-25, 0, 0});
            p.Part(body, "TopBox", engine::MakeBox({0.42f, 0.3f, 0.36f}), p.Solid(look.paint),
                   {0, seat_y + 0.2f, -0.78f});
            for (float side : {-1.0f, 1.0f})
                p.Part(body, "CrashBar", engine::MakeCylinder(0.025f, 0.3f, 8), chrome,
                       {side * 0.26f, kAxleDrop + 0.25f, 0.3f});
            break;
        case FairingStyle::kCruiser:
            p.Part(body, "Backrest", engine::MakeBox({0.24f, 0.36f, 0.05f}), chrome,
                   {0, seat_y + 0.22f, -0.55f}, {-10, 0, 0});
            for (float side : {-1.0f, 1.0f})
                p.Part(bar, "Spotlight", engine::MakeSphere(0.06f, 10, 6),
                       p.Glow({1, 0.95f, 0.8f, 1}, 1), {side * 0.2f, -0.22f, 0.14f});
            p.Part(body, "Footboard", engine::MakeBox({0.7f, 0.03f, 0.22f}), black,
                   {0, kAxleDrop + 0.02f, 0.2f});
            break;
        case FairingStyle::kDirt:
            for (float side : {-1.0f, 1.0f}) {
                p.Part(bar, "HandGuard", engine::MakeBox({0.16f, 0.08f, 0.03f}), accent,
                       {side * 0.36f, 0.02f, 0.06f}, {0, side * 20, 0});
                p.Part(body, "Shroud", engine::MakeBox({0.04f, 0.24f, 0.34f}), p.Solid(look.paint),
                       {side * 0.2f, seat_y - 0.05f, 0.3f}, {-15, 0, 0});
            }
            p.Part(body, "SkidPlate", engine::MakeBox({0.26f, 0.04f, 0.4f}), chrome,
                   {0, kAxleDrop - 0.02f, 0.05f}, {5, 0, 0});
            break;
    }
}

void BuildBodyLook(Painter& p, GameObject& body, GameObject& bar, const BikeLook& look,
                   float front_z, float back_z) {
    auto paint = p.Solid(look.paint);
    auto accent = p.Solid(look.accent);
    auto seat = p.Solid(look.seat);
    auto metal = p.Solid({0.35f, 0.35f, 0.38f, 1});
    auto chrome = p.Solid({0.8f, 0.8f, 0.85f, 1});
    float seat_y = kAxleDrop + look.seat_height;
    bool dirt = look.style == FairingStyle::kDirt;
    bool cruiser = look.style == FairingStyle::kCruiser;

    p.Part(body, "Engine", engine::MakeBox({0.32f, 0.34f, 0.5f}), metal,
           {0, kAxleDrop + 0.22f, 0.05f});
    p.Part(body, "Frame", engine::MakeBox({0.08f, 0.08f, front_z - back_z - 0.3f}), accent,
           {0, seat_y - 0.12f, (front_z + back_z) / 2}, {-8, 0, 0});
    p.Part(body, "Tank", engine::MakeBox({0.34f, 0.2f, 0.46f}), paint, {0, seat_y, 0.28f},
           {-6, 0, 0});
    p.Part(body, "Seat", engine::MakeBox({0.28f, 0.08f, cruiser ? 0.6f : 0.5f}), seat,
           {0, seat_y - 0.02f, -0.22f});
    p.Part(body, "Tail", engine::MakeRamp({0.26f, 0.14f, 0.4f}), paint, {0, seat_y + 0.02f, -0.55f},
           {0, 180, 0});
    p.Part(body, "Swingarm", engine::MakeBox({0.06f, 0.06f, -back_z}), metal,
           {0.16f, kAxleDrop + 0.05f, back_z / 2});
    p.Part(body, "Swingarm", engine::MakeBox({0.06f, 0.06f, -back_z}), metal,
           {-0.16f, kAxleDrop + 0.05f, back_z / 2});

    auto exhaust = [&](float side) {
        p.Part(body, "Exhaust", engine::MakeCylinder(cruiser ? 0.06f : 0.05f, 0.7f, 12), chrome,
               {side * 0.2f, kAxleDrop + (dirt ? 0.45f : 0.12f), -0.35f},
               {dirt ? 80.0f : 95.0f, 0, 0});
    };
    exhaust(1);
    if (look.twin_exhaust)
        exhaust(-1);

    switch (look.style) {
        case FairingStyle::kSport:
            p.Part(body, "Fairing", engine::MakeRamp({0.44f, 0.4f, 0.55f}), paint,
                   {0, seat_y - 0.05f, 0.62f});
            p.Part(body, "Belly", engine::MakeBox({0.36f, 0.2f, 0.7f}), paint,
                   {0, kAxleDrop + 0.1f, 0.1f});
            break;
        case FairingStyle::kTourer:
            p.Part(body, "Fairing", engine::MakeBox({0.56f, 0.42f, 0.4f}), paint,
                   {0, seat_y + 0.02f, 0.6f}, {-15, 0, 0});
            p.Part(body, "Panniers", engine::MakeBox({0.7f, 0.3f, 0.45f}), paint,
                   {0, seat_y - 0.2f, -0.55f});
            break;
        case FairingStyle::kCruiser:
            p.Part(body, "Fender", engine::MakeBox({0.3f, 0.06f, 0.7f}), chrome,
                   {0, kAxleDrop + look.wheel_radius + 0.08f, back_z});
            break;
        case FairingStyle::kDirt:
            p.Part(body, "NumberPlate", engine::MakeBox({0.3f, 0.3f, 0.04f}), accent,
                   {0, seat_y + 0.1f, 0.68f}, {-20, 0, 0});
            p.Part(body, "Fender", engine::MakeBox({0.18f, 0.04f, 0.6f}), accent,
                   {0, seat_y - 0.02f, -0.65f}, {-10, 0, 0});
            break;
        case FairingStyle::kNaked:
            break;
    }

    // The handlebar node turns with the steering: forks, bars and the headlight go with it.
    float bar_y = bar.transform().local_position().y;
    float bar_width = cruiser ? 0.9f : dirt ? 0.8f : 0.65f;
    p.Part(bar, "Bars", engine::MakeCylinder(0.025f, bar_width, 8), metal, {0, 0, 0}, {0, 0, 90});
    for (float side : {-1.0f, 1.0f}) {
        float fork_len = bar_y - kAxleDrop;
        p.Part(bar, "Fork", engine::MakeCylinder(0.035f, fork_len, 8), chrome,
               {side * 0.12f, -fork_len / 2, (front_z - bar.transform().local_position().z) / 2},
               {-20, 0, 0});
    }
    p.Part(bar, "Headlight", engine::MakeSphere(0.1f, 12, 8), p.Glow({1, 0.97f, 0.85f, 1}, 1.2f),
           {0, -0.12f, 0.12f});
    if (dirt)
        p.Part(bar, "FrontFender", engine::MakeBox({0.16f, 0.04f, 0.5f}), p.Solid(look.accent),
               {0, -0.3f, 0.25f}, {15, 0, 0});
    BuildStyleDetails(p, body, bar, look);
}

// The rider sits on the seat with hands on the grips and feet on the pegs.
void BuildRider(engine::World& world, BuiltBike& out, const BikeLook& look, GameObject& main_body,
                GameObject& bar) {
    engine::Ref<GameObject> grips[2], pegs[2];
    for (int i = 0; i < 2; ++i) {
        float side = i == 0 ? -1.0f : 1.0f;
        GameObject& grip = world.CreateObject(side < 0 ? "GripL" : "GripR", &bar);
        grip.transform().SetLocalPosition({0.3f * side, 0.02f, -0.08f});
        GameObject& peg = world.CreateObject(side < 0 ? "PegL" : "PegR", &main_body);
        peg.transform().SetLocalPosition({0.2f * side, kAxleDrop + 0.15f, -0.1f});
        grips[i] = grip;
        pegs[i] = peg;
    }
    RiderColors colors;
    colors.trim = look.paint;
    colors.helmet = look.accent;
    GameObject& rider = BuildRiderFigure(world, &main_body, colors);
    rider.transform().SetLocalPosition({0, -1.05f + (look.seat_height - 0.55f), 0.1f});
    rider.AddComponent<engine::Animator>(content::clips::RiderController());
    // One body per bone, kinematic while riding; thrown off, the figure falls limb by limb.
    rider.AddComponent<engine::Ragdoll>();

    GameObject& root = *out.root;
    GameObject& holder = world.CreateObject("RiderAnimation", &root);
    GameObject& event_point = world.CreateObject("EventPoint", &root);
    event_point.transform().SetLocalPosition({0, 0, look.wheelbase * 0.6f});
    auto& crash = holder.AddComponent<engine::AudioSource>();
    crash.clip = SoundBank::Shared().Get(sounds::kCrash);
    crash.play_on_awake = false;
    auto& anim = holder.AddComponent<vehicle::BikeAnimation>();
    anim.myBike = root;
    anim.player = rider;
    anim.eventPoint = event_point;
    anim.crashSound = crash;
    anim.bikeCrashLayer = engine::MaskOf(kCityLayer);
    anim.IKPoints = {grips[1], grips[0], pegs[1], pegs[0]};
    out.control->bikeSetting.bikerMan = rider;
    out.rider = &rider;
}

}  // namespace

void ApplyBikeTuning(int index, vehicle::BikeControl& bike) {
    vehicle::BikeSetting& s = bike.bikeSetting;
    switch (index) {
        case 1:  // Thunder: strong and fast, steady in the turns
            s.bikePower = 135;
            s.LimitForwardSpeed = 230;
            s.maxWheelie = 30;
            s.maxSteerAngle = 28;
            s.brakePower = 9000;
            s.stiffness = 1.95f;
            s.shiftPower = 215;
            break;
        case 2:  // Bruiser: heavy pull, modest top speed, lazy steering
            s.bikePower = 150;
            s.LimitForwardSpeed = 195;
            s.maxWheelie = 22;
            s.speedWheelie = 20;
            s.maxSteerAngle = 25;
            s.brakePower = 9500;
            s.stiffness = 2.05f;
            s.shiftPower = 240;
            break;
        case 3:  // Mamba: the fastest, light at the front
            s.bikePower = 140;
            s.LimitForwardSpeed = 245;
            s.maxWheelie = 38;
            s.maxSteerAngle = 29;
            s.brakePower = 8500;
            s.stiffness = 1.8f;
            s.shiftPower = 225;
            break;
        case 4:  // Slasher: short gearing, wheelies, quick turns
            s.bikePower = 125;
            s.LimitForwardSpeed = 190;
            s.maxWheelie = 50;
            s.speedWheelie = 42;
            s.maxSteerAngle = 36;
            s.brakePower = 7500;
            s.stiffness = 1.78f;
            s.shiftPower = 200;
            s.gears = {-10, 10, 7, 5, 3.6f, 2.9f};
            break;
        default:  // Sparrow: the friendly one to start on
            s.bikePower = 115;
            s.LimitForwardSpeed = 205;
            s.maxWheelie = 34;
            s.maxSteerAngle = 32;
            s.stiffness = 1.85f;
            s.shiftPower = 185;
            break;
    }
}

namespace {

// The hull on its own child, which also carries the race manager.
races::Checkpoint_Resetter& BuildHull(engine::World& world, GameObject& root,
                                      const BikeLook& look) {
    GameObject& hull = world.CreateObject("Collider", &root);
    hull.layer = kBikeLayer;
    // A slippery capsule lying along the bike: when the suspension cannot follow a ramp's foot
    // or a kerb, the hull glances off it instead of digging in and stopping dead.
    auto& box = hull.AddComponent<engine::CapsuleCollider>();
    // Its underside sits below the wheel mounts, so a hard landing rests the bike on its belly
    // before a mount can sink under the road and lose its suspension ray.
    box.center = {0, -0.56f, 0.05f};
    box.radius = 0.25f;
    box.height = look.wheelbase + 0.2f;
    box.direction = 2;
    box.friction = 0.1f;
    auto& manager = hull.AddComponent<races::Checkpoint_Resetter>();
    manager.seperateCollider = true;
    manager.this_tag = "Player";
    manager.collideLayers = engine::kAllLayers & ~engine::MaskOf(kBikeLayer);
    manager.groundCheckPos = {0, 1.0f, 0};
    manager.groundCheckScale = {0.3f, 0.15f, 0.6f};
    return manager;
}

// The brake light glows through its lamp and a point light behind the bike.
engine::Light& BuildBrakeLight(Painter& p, GameObject& main_body, const BikeLook& look) {
    GameObject& tail = p.Part(main_body, "TailLamp", engine::MakeBox({0.16f, 0.06f, 0.04f}),
                              p.Glow({0.9f, 0.05f, 0.05f, 1}, 0.3f),
                              {0, kAxleDrop + look.seat_height + 0.02f, -0.76f});
    auto& brake_light = tail.AddComponent<engine::Light>();
    brake_light.type = engine::LightType::kPoint;
    // The drive turns it up to 8 whenever the bike brakes or stands: dim and short, it reddens
    // the tail and the fender under it, not the road round the bike or a wall beside it.
    brake_light.color = {0.2f, 0.02f, 0.01f, 1};
    brake_light.range = 0.7f;
    brake_light.intensity = 0;
    return brake_light;
}

// Surface dust, copied per wheel on first contact; hidden as a template.
GameObject& BuildDustTemplate(engine::World& world, GameObject& root) {
    GameObject& dust = world.CreateObject("Dust", &root);
    dust.SetActive(false);
    auto& dust_emitter = dust.AddComponent<engine::ParticleEmitter>();
    dust_emitter.emission_rate = 30;
    dust_emitter.start_color = {0.55f, 0.5f, 0.45f, 0.6f};
    dust_emitter.SetEmitting(false);
    return dust;
}

engine::Ref<engine::ParticleEmitter> BuildNitroFlame(engine::World& world, GameObject& root,
                                                     float x) {
    GameObject& o = world.CreateObject("NitroFlame", &root);
    o.transform().SetLocalPosition({x, kAxleDrop + 0.12f, -0.75f});
    o.transform().SetLocalEulerAngles({180, 0, 0});
    auto& e = o.AddComponent<engine::ParticleEmitter>();
    e.emission_rate = 0;
    e.start_color = {0.3f, 0.5f, 1, 1};
    e.start_speed = 4;
    e.start_lifetime = 0.25f;
    return engine::Ref<engine::ParticleEmitter>(e);
}

engine::Ref<engine::AudioSource> BuildSource(engine::World& world, GameObject& sound,
                                             std::string_view clip, bool loop, bool autoplay,
                                             float volume) {
    GameObject& o = world.CreateObject(std::string(clip), &sound);
    auto& s = o.AddComponent<engine::AudioSource>();
    s.clip = SoundBank::Shared().Get(clip);
    s.loop = loop;
    s.play_on_awake = autoplay;
    s.volume = volume;
    s.spatial = true;
    return engine::Ref<engine::AudioSource>(s);
}

vehicle::BikeSounds BuildBikeSounds(engine::World& world, GameObject& sound) {
    return {BuildSource(world, sound, sounds::kEngineIdle, true, true, 0.8f),
            BuildSource(world, sound, sounds::kEngineLow, true, true, 0.8f),
            BuildSource(world, sound, sounds::kEngineHigh, true, true, 0.8f),
            BuildSource(world, sound, sounds::kCrash, false, false, 1),
            BuildSource(world, sound, sounds::kNitro, true, false, 0.8f),
            BuildSource(world, sound, sounds::kGearChange, false, false, 0.7f)};
}

// A camera anchor: driver's eyes, a front view looking back, a far chase point, the pan pivot.
engine::Ref<GameObject> BuildAnchor(engine::World& world, GameObject& root, const char* name,
                                    Vec3 at, Vec3 euler) {
    GameObject& o = world.CreateObject(name, &root);
    o.transform().SetLocalPosition(at);
    o.transform().SetLocalEulerAngles(euler);
    return engine::Ref<GameObject>(o);
}

// The surfaces a wheel can roll on: tarmac, and dusty dirt.
std::vector<vehicle::HitGround> BikeSurfaces() {
    auto& bank = SoundBank::Shared();
    vehicle::HitGround street;
    street.tag = "street";
    street.grounded = false;
    street.brakeSound = bank.Get(sounds::kSkid);
    street.groundSound = bank.Get(sounds::kRollTarmac);
    street.brakeColor = {0.5f, 0.5f, 0.5f, 0.7f};
    vehicle::HitGround dirt;
    dirt.tag = "dirt";
    dirt.grounded = true;
    dirt.brakeSound = bank.Get(sounds::kSkid);
    dirt.groundSound = bank.Get(sounds::kRollDirt);
    dirt.brakeColor = {0.45f, 0.36f, 0.25f, 0.8f};
    return {street, dirt};
}

}  // namespace

// A soft patch on the road that follows the bike: its shade, or its headlight's pool.
GroundPatch& BuildGroundPatch(engine::World& world, GameObject& root, const char* name, Color color,
                              engine::BlendMode blend, engine::Vec2 size) {
    GameObject& o = world.CreateObject(name, &root);
    auto look = std::make_shared<engine::Material>(color);
    look->texture = MakeSoftSpot();
    look->blend = blend;
    look->lit = false;
    auto& r = o.AddComponent<engine::MeshRenderer>(engine::MakePlane(size.x, size.y), look);
    r.cast_shadows = false;
    auto& patch = o.AddComponent<GroundPatch>();
    patch.target = engine::Ref<GameObject>(root);
    patch.ground = engine::MaskOf(kRoadLayer);
    patch.strength = color.a;
    return patch;
}

// The shade under the bike where no shadow map draws its shadow and, after dark, the pool of
// its headlight on the road ahead.
void BuildGroundPatches(engine::World& world, GameObject& root, const BikeLook& look) {
    BuildGroundPatch(world, root, "GroundShadow", {0, 0, 0, 0.55f}, engine::BlendMode::kTransparent,
                     {0.9f, look.wheelbase + 0.9f});
    if (RidingTimeOfDay() == TimeOfDay::kDay)
        return;
    GroundPatch& beam = BuildGroundPatch(world, root, "HeadlightPool", {1, 0.9f, 0.7f, 0.45f},
                                         engine::BlendMode::kAdditive, {3.4f, 8});
    beam.ahead = 5.5f;
    beam.only_without_shadow_map = false;
}

BuiltBike BuildBike(engine::World& world, int index, GameObject* parent, Vec3 position, float yaw) {
    const BikeLook& look = BikeLooks()[std::clamp(index, 0, kBikeCount - 1)];
    Painter p{world};
    BuiltBike out;
    GameObject& root = world.CreateObject(look.name, parent);
    out.root = &root;
    root.layer = kBikeLayer;
    // Bigger wheels lift the whole bike so every tyre meets the road at rest.
    float lift = look.wheel_radius - 0.3f;
    root.transform().SetPositionAndRotation(position + Vec3{0, lift, 0}, Quat::Euler(0, yaw, 0));
    auto& body = root.AddComponent<engine::Rigidbody>();
    body.mass = kBodyMass;
    root.AddComponent<hud::In_Air_Controls>();

    float front_z = look.wheelbase * 0.57f, back_z = -look.wheelbase * 0.43f;
    GameObject& main_body = world.CreateObject("MainBody", &root);
    GameObject& bar = world.CreateObject("Handlebar", &main_body);
    bar.transform().SetLocalPosition({0, kAxleDrop + look.seat_height + 0.25f, front_z - 0.28f});
    auto wheel = [&](const char* name, float z, GameObject*& axle, GameObject*& tyre) {
        axle = &world.CreateObject(std::string("Axle") + name, &root);
        axle->transform().SetLocalPosition({0, kAxleDrop, z});
        tyre = &world.CreateObject(std::string("Wheel") + name, axle);
        BuildWheelLook(p, *tyre, look);
    };
    GameObject *axle_front, *axle_back, *wheel_front, *wheel_back;
    wheel("Front", front_z, axle_front, wheel_front);
    wheel("Back", back_z, axle_back, wheel_back);
    BuildBodyLook(p, main_body, bar, look, front_z, back_z);

    races::Checkpoint_Resetter& manager = BuildHull(world, root, look);
    out.manager = &manager;
    engine::Light& brake_light = BuildBrakeLight(p, main_body, look);
    GameObject& dust = BuildDustTemplate(world, root);
    GameObject& sound = world.CreateObject("Sound", &root);
    float eye = kAxleDrop + look.seat_height + 0.75f;

    auto& bike = root.AddComponent<vehicle::BikeControl>();
    out.control = &bike;
    bike.bikeWheels.wheels = {wheel_front, wheel_back, axle_front, axle_back};
    bike.bikeWheels.setting.Radius = look.wheel_radius;
    bike.bikeSetting.MainBody = main_body;
    bike.bikeSetting.bikeSteer = bar;
    bike.bikeSetting.cameraSwitchView = {
        BuildAnchor(world, root, "DriverView", {0, eye, 0.1f}, {8, 0, 0}),
        BuildAnchor(world, root, "FrontView", {0, eye - 0.3f, 3.2f}, {8, 180, 0}),
        BuildAnchor(world, root, "FarView", {0, 3.5f, -10}, {14, 0, 0})};
    bike.bikeSetting.CameraPanner = BuildAnchor(world, root, "CameraPanner", {0, 0.2f, 0}, {});
    bike.Sound = sound;
    bike.bikeSounds = BuildBikeSounds(world, sound);
    bike.bikeLights.brakeLights = {engine::Ref<engine::Light>(brake_light)};
    bike.bikeParticles = {dust, BuildNitroFlame(world, root, -0.15f),
                          BuildNitroFlame(world, root, 0.15f)};
    bike.bikeSetting.hitGround = BikeSurfaces();
    // Scaled to these light bodies: the full push would pull a flight down at almost 8 g, too
    // short for any reward and too short to clear a landing.
    bike.bikeSetting.airDownForce = kAirDownForce;
    ApplyBikeTuning(index, bike);
    bike.theCR = &manager;
    manager.myBC = &bike;

    BuildRider(world, out, look, main_body, bar);
    BuildGroundPatches(world, root, look);
    return out;
}

}  // namespace content
