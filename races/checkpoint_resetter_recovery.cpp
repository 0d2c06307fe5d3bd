// Putting a bike back on the course, the short freeze after it, and the game-speed restore.

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "hud/data_collector.h"
#include "hud/in_air_controls.h"
#include "races/checkpoint_resetter.h"
#include "vehicle/bike_control.h"

namespace races {
namespace {
// A put-back looks for the road from this far above its spot to this far below it, metres:
// high enough to find a ramp over a street spot, deep enough to find the street under a bike
// in the air off a ramp.
constexpr float kCastAbove = 3;
constexpr float kCastBelow = 6;
// Ground whose normal leans further than this (its y) is a wall or a ramp's side, not road.
constexpr float kLeastUpright = 0.7f;
// Room the bike and rider need over the road, half extents, from this far above the road so
// that a kerb or a ramp's foot beside the spot does not count, metres.
constexpr engine::Vec3 kRoomHalfExtents{0.45f, 0.7f, 1.2f};
constexpr float kRoomLift = 0.3f;
// Anything fixed this far over a spot means the spot is under it or inside it (a building's
// walls are only its faces), metres.
constexpr float kHeadroom = 100;
// A kept spot counts only while the bike stands this upright (its up axis's y).
constexpr float kTrailUpright = 0.8f;
// Below this speed (m/s) the heading is the bike's facing, not its direction of travel.
constexpr float kTrailHeadingSpeed = 1;
// The way the bike last rode gives the heading of a put-back within this distance, metres.
constexpr float kHeadingReach = 15;

float Flat(engine::Vec3 a, engine::Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
float YawOf(engine::Vec3 v) {
    float yaw = std::atan2(v.x, v.z) * engine::kRad2Deg;
    return yaw < 0 ? yaw + 360 : yaw;
}
// The road straight below `from` within `reach` metres on `mask`: the first fixed, upright
// surface, past any body (the bike itself, a rider, another bike) in the way.
bool RoadBelow(engine::PhysicsWorld& physics, engine::Vec3 from, float reach,
               engine::LayerMask mask, engine::RaycastHit& road) {
    constexpr int kBodiesPassed = 4;
    const engine::Vec3 down{0, -1, 0};
    for (int i = 0; i <= kBodiesPassed && reach > 0; ++i) {
        engine::RaycastHit hit;
        if (!physics.Raycast(from, down, reach, hit, mask))
            return false;
        if (!hit.collider || !physics.AttachedBody(*hit.collider)) {
            road = hit;
            return hit.normal.y >= kLeastUpright;
        }
        constexpr float kPast = 0.01f;
        from = hit.point + down * kPast;
        reach -= hit.distance + kPast;
    }
    return false;
}

// Whether something fixed in the world on `mask` lies straight over `point`.
bool Covered(engine::PhysicsWorld& physics, engine::Vec3 point, engine::LayerMask mask) {
    engine::RaycastHit hit;
    return mask != 0 && physics.Raycast(point, engine::Vec3::Up(), kHeadroom, hit, mask) &&
           hit.collider && !physics.AttachedBody(*hit.collider);
}

}  // namespace

// With the springs fully out every wheel touches the road, and the bike settles onto them
// without a drop.
float Checkpoint_Resetter::RideHeight(const engine::GameObject& bike) const {
    const uint64_t version = world().hierarchy_version();
    if (wheels_of_ != &bike || wheels_version_ != version) {
        wheels_.clear();
        for (const engine::WheelCollider* wheel :
             bike.GetComponentsInChildren<engine::WheelCollider>(true))
            wheels_.push_back(wheel);
        wheels_of_ = &bike;
        wheels_version_ = version;
    }
    float height = 0;
    for (const engine::WheelCollider* wheel : wheels_) {
        engine::Vec3 mount = bike.transform().InverseTransformPoint(wheel->transform().position());
        height = std::max(height, wheel->suspension_distance + wheel->radius - mount.y);
    }
    return height;
}

void Checkpoint_Resetter::PutVehicleOnLastCheckpoint() {
    PutBikeBack(false, {}, {});
}

void Checkpoint_Resetter::PutVehicleOnFixedPosition(engine::Vec3 pos, engine::Vec3 euler) {
    PutBikeBack(true, pos, euler);
}

engine::GameObject* Checkpoint_Resetter::MovedObject() const {
    if (!seperateCollider)
        return &game_object();
    return parentBike ? &parentBike->game_object() : nullptr;
}

// In a race the reset point is never moved back; outside one the bike goes back where it is,
// or for a rescue to the given road point. Either way it is stood on the road found under that
// spot; where there is none (over the void, inside a building) the newest ridden spot that has
// road takes its place, then the start.
void Checkpoint_Resetter::PutBikeBack(bool use_given, engine::Vec3 pos, engine::Vec3 euler) {
    engine::GameObject* moved = MovedObject();
    if (!moved)
        return;
    engine::Transform& t = moved->transform();
    RoadSpot wanted;
    if (playerInRace) {
        if (seperateCollider && theDC)
            theDC->noOfResets += 1;
        wanted = {lastPosition, lastEulers.y};
    } else if (use_given) {
        wanted = {pos, euler.y};
    } else {
        wanted = {t.position(), HeadingAt(t.position(), t.euler_angles().y)};
    }
    RoadSpot placed = wanted;
    engine::Vec3 root =
        playerInRace ? lastPosition : engine::Vec3{wanted.point.x, 0, wanted.point.z};
    if (!StandOnRoad(wanted, root)) {
        std::vector<RoadSpot> fallbacks(trail_.rbegin(), trail_.rend());
        if (has_start_)
            fallbacks.push_back(start_spot_);
        for (const RoadSpot& spot : fallbacks)
            if (StandOnRoad(spot, root)) {
                placed = spot;
                break;
            }
    }
    if (!playerInRace) {
        lastPosition = root;
        lastEulers = {0, placed.yaw, 0};
    }
    const engine::Quat upright = engine::Quat::Euler(0, placed.yaw, 0);
    t.SetPositionAndRotation(root, upright);
    auto* rb = moved->GetComponent<engine::Rigidbody>();
    if (rb) {
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
    }
    if (!seperateCollider)
        return;
    if (!use_given && theIAC)
        theIAC->ResetAirTimer();
    if (rb)
        rb->is_kinematic = true;
    frozen_bike_ = moved;
    ++freezes_;
    StartRoutine(TurnRBsBackToNormalAfter(kPutBackFreeze, moved));
}

float Checkpoint_Resetter::HeadingAt(engine::Vec3 p, float own_yaw) const {
    if (!trail_.empty() && Flat(trail_.back().point, p) <= kHeadingReach)
        return trail_.back().yaw;
    return own_yaw;
}

bool Checkpoint_Resetter::StandOnRoad(const RoadSpot& spot, engine::Vec3& root) const {
    auto* physics = world().Get<engine::PhysicsWorld>();
    engine::GameObject* moved = MovedObject();
    if (!physics || !moved)
        return false;
    engine::RaycastHit hit;
    const engine::Vec3 up = engine::Vec3::Up();
    if (!RoadBelow(*physics, spot.point + up * kCastAbove, kCastAbove + kCastBelow,
                   collideLayers & roadLayers, hit))
        return false;
    const engine::LayerMask obstacles = collideLayers & ~roadLayers;
    const engine::Vec3 room = hit.point + up * (kRoomLift + kRoomHalfExtents.y);
    if (Covered(*physics, room, obstacles))
        return false;
    for (engine::Collider* c : physics->OverlapBox(room, kRoomHalfExtents,
                                                   engine::Quat::Euler(0, spot.yaw, 0), obstacles))
        if (!physics->AttachedBody(*c))
            return false;  // a wall or a post: only things that move may share the spot
    root = hit.point + up * RideHeight(*moved);
    return true;
}

// Every physics step: the spot under a bike riding on its wheels joins the trail once it is
// kTrailSpacing from the last one kept.
void Checkpoint_Resetter::TrailStep() {
    engine::GameObject* moved = MovedObject();
    auto* physics = world().Get<engine::PhysicsWorld>();
    if (!moved || !physics)
        return;
    auto* rb = moved->GetComponent<engine::Rigidbody>();
    if (rb && rb->is_kinematic)
        return;
    const vehicle::BikeControl* bike = parentBike ? parentBike.get() : myBC.get();
    if (bike && (!bike->grounded || bike->crash))
        return;
    const engine::Transform& t = moved->transform();
    const engine::Vec3 p = t.position();
    if (t.up().y < kTrailUpright ||
        (!trail_.empty() && Flat(trail_.back().point, p) < kTrailSpacing))
        return;
    engine::RaycastHit hit;
    const engine::Vec3 up = engine::Vec3::Up();
    if (!RoadBelow(*physics, p + up * 0.5f, RideHeight(*moved) + 1.5f, collideLayers & roadLayers,
                   hit) ||
        Covered(*physics, hit.point + up * kRoomLift, collideLayers & ~roadLayers))
        return;  // no road under it, or it has been pushed inside a building
    engine::Vec3 v = rb ? rb->velocity() : engine::Vec3{};
    v.y = 0;
    const float yaw = v.Length() > kTrailHeadingSpeed ? YawOf(v) : t.euler_angles().y;
    trail_.push_back({hit.point, yaw});
    if (trail_.size() > kTrailLength)
        trail_.pop_front();
}

engine::Routine Checkpoint_Resetter::TurnRBsBackToNormalAfter(
    float f, engine::Ref<engine::GameObject> parent) {
    co_await engine::WaitSeconds(f);
    if (frozen_bike_ == parent.get() && freezes_ > 0 && --freezes_ == 0)
        frozen_bike_.reset();
    if (parent)
        ReleaseBike(*parent);
}

void Checkpoint_Resetter::ReleaseBike(engine::GameObject& bike) {
    if (auto* rb = bike.GetComponent<engine::Rigidbody>())
        rb->is_kinematic = false;
    if (auto* control = bike.GetComponent<vehicle::BikeControl>())
        control->currentGear = 0;
}

// Hiding the manager (the bike is hidden, or another bike chosen) ends its routines: a freeze
// still running is released now, or the bike would stay kinematic when it is shown again.
void Checkpoint_Resetter::OnDisable() {
    if (engine::GameObject* bike = frozen_bike_.get())
        ReleaseBike(*bike);
    frozen_bike_.reset();
    freezes_ = 0;
}

void Checkpoint_Resetter::ResetTime() {
    world().time().time_scale = 1;
    world().time().fixed_delta = initFDT;
}

}  // namespace races
