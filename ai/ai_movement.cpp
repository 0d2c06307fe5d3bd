#include "ai/ai_movement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "ai/ai_bike_settings.h"
#include "ai/ai_path.h"
#include "ai/node_speed_info.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "races/checkpoint_resetter.h"
#include "vehicle/bike_control.h"

namespace ai {
namespace {
constexpr float kAirborneReach = 3;
constexpr float kSteerGain = 3;
// Up axis height below which the bike is not on its wheels.
constexpr float kLeastUpright = 0.5f;
constexpr float kDestroyDelay = 0.5f;
constexpr std::string_view kDestroyOperation = "DestroyBike";
// The drive controller's speed units per metre per second.
constexpr float kSpeedUnit = 3.2f;
// How hard a bike slows under full brakes on the road, m/s², a little under what the bikes do:
// from a long straight the braking starts early enough to reach the corner slow.
constexpr float kBrakingDecel = 7.5f;
// Braking nodes stand this far at least before the corner they slow the bike for, metres.
constexpr float kBrakingLead = 30;
}  // namespace

engine::GameObject* AI_Movement::NodeAt(int index) const {
    if (!myPath || index < 0 || index >= static_cast<int>(myPath->nodes.size()))
        return nullptr;
    return myPath->nodes[static_cast<size_t>(index)].get();
}

void AI_Movement::PlaceAt(int at, int toward, engine::Vec3 lift) {
    const int count = myPath ? static_cast<int>(myPath->nodes.size()) : 0;
    if (count == 0)
        return;
    // Past the end there is no node to stand on or look at: the last one, facing along the
    // last leg.
    if (at >= count) {
        at = count - 1;
        toward = count;
    }
    engine::GameObject* node = NodeAt(at);
    if (!node)
        return;
    const engine::Vec3 p = node->transform().position();
    engine::Transform& t = transform();
    t.SetPosition(p + lift);
    if (engine::GameObject* next = NodeAt(toward)) {
        t.LookAt(next->transform().position() + lift);
    } else if (engine::GameObject* before = NodeAt(at - 1)) {
        t.LookAt(p + lift + (p - before->transform().position()));
    }
    // The drive controller may already have asked the body to keep its old attitude this frame.
    if (auto* rb = game_object().GetComponent<engine::Rigidbody>())
        rb->MoveRotation(t.rotation());
}

void AI_Movement::Start() {
    currentIndex = startIndex;
    PlaceAt(startIndex, startIndex + 1, {0, 1, 0});
    if (!myBC)
        myBC = game_object().GetComponent<vehicle::BikeControl>();
    if (!abs)
        abs = game_object().GetComponent<AI_Bike_Settings>();
    if (!abs || Skill < 1 || Skill > static_cast<int>(abs->difficultyLevels.size())) {
        engine::Log::Error("AI_Movement: no difficulty record for skill " + std::to_string(Skill));
        return;
    }
    const difficultyVariables& level = abs->difficultyLevels[static_cast<size_t>(Skill - 1)];
    waitTime = level.waitTime;
    nodeFollowDistance = temp_nodeFollowDistance = level.nodeFollowDistance;
    if (myBC) {
        myBC->bikeSetting.bikePower *= level.enginePowerMultiplier;
        myBC->bikeSetting.stiffness *= level.tyresStiffnessMultiplier;
        myBC->bikeSetting.LimitForwardSpeed *= level.topSpeedMultiplier;
        maxAllowedSpeed = myBC->bikeSetting.LimitForwardSpeed;
    }
    timer = waitTime;
}

void AI_Movement::ObeySpeedInfo(const Node_Speed_Info& info) {
    if (info.operation == typeOfSpeed::Decrease && useSpeedDown) {
        if (enablePositionLogging) {
            char line[64];
            std::snprintf(line, sizeof line, "Break applied for %gs", info.breakTime);
            engine::Log::Info(line);
        }
        speed = -1;
    } else if (info.operation == typeOfSpeed::Increase && useSpeedUp) {
        if (enablePositionLogging)
            engine::Log::Info("Speed Boosted!");
        speed = 1;
    }
}

float AI_Movement::BrakingNodeAhead(int index) {
    const int count = myPath ? static_cast<int>(myPath->nodes.size()) : 0;
    if (static_cast<int>(braking_ahead_.size()) != count) {
        braking_ahead_.assign(static_cast<size_t>(count), std::numeric_limits<float>::infinity());
        for (int i = count - 1; i >= 0; --i) {
            engine::GameObject* node = NodeAt(i);
            const auto* info = node ? node->GetComponent<Node_Speed_Info>() : nullptr;
            if (info && info->operation == typeOfSpeed::Decrease) {
                braking_ahead_[static_cast<size_t>(i)] = 0;
            } else if (engine::GameObject* next = node ? NodeAt(i + 1) : nullptr) {
                braking_ahead_[static_cast<size_t>(i)] =
                    braking_ahead_[static_cast<size_t>(i) + 1] +
                    engine::Distance(node->transform().position(), next->transform().position());
            }
        }
    }
    return index >= 0 && index < count ? braking_ahead_[static_cast<size_t>(index)]
                                       : std::numeric_limits<float>::infinity();
}

void AI_Movement::Update() {
    vehicle::BikeControl* bike = myBC.get();
    if (!bike)
        return;
    const bool grounded = bike->grounded;
    nodeFollowDistance = temp_nodeFollowDistance * (grounded ? 1 : kAirborneReach);
    maxLeavableDist = temp_maxLeavableDist * (grounded ? 1 : kAirborneReach);
    if (!startRacing)
        return;
    // The opponent's manager runs no clock of its own; the rider's (a bike under the autopilot)
    // does.
    if (bike->theCR && bike->theCR->this_tag == races::Checkpoint_Resetter::kOpponentTag)
        bike->theCR->raceTimer += world().time().delta();
    if (currentIndex >= endIndex) {
        completedRace = true;
        return;
    }
    engine::GameObject* node = NodeAt(currentIndex);
    if (!node)
        return;  // the route holds fewer nodes than the set-up said
    curTarget = node;
    const engine::Transform& t = transform();
    const engine::Vec3 p = node->transform().position();
    turningAngle = t.InverseTransformPoint(p);
    if (bike->speed <= kReleaseShare * maxAllowedSpeed)
        speed = 1;
    const float d = engine::Distance(t.position(), p);
    // A fast bike brakes before its braking node, so that it is down to the release speed there
    // however long the straight before it was.
    if (useSpeedDown && speed > 0) {
        const float v = bike->speed / kSpeedUnit,
                    release = kReleaseShare * maxAllowedSpeed / kSpeedUnit;
        if (v > release && (v * v - release * release) / (2 * kBrakingDecel) >
                               d + BrakingNodeAhead(currentIndex) + kBrakingLead)
            speed = -1;
    }
    if (turningAngle.z >= 0) {
        if (d > nodeFollowDistance) {
            const float length = turningAngle.Length();
            if (length > engine::kEpsilon)
                bike->steer = std::clamp(kSteerGain * turningAngle.x / length, -1.0f, 1.0f);
        } else {
            if (enablePositionLogging)
                engine::Log::Info("Reached point " + node->name);
            if (const auto* info = node->GetComponent<Node_Speed_Info>())
                ObeySpeedInfo(*info);
            currentIndex = NodeNumber(node->name, currentIndex) + 1;
        }
    } else if (d < maxLeavableDist) {
        if (const auto* info = node->GetComponent<Node_Speed_Info>())
            ObeySpeedInfo(*info);
        else if (enablePositionLogging)
            currentIndex += 1;
    }
    // A bike on its side or standing on end against a wall spins its wheel and jitters above
    // the stuck speed; it is as stuck as a stopped one.
    if (bike->speed <= kStuckSpeed || t.up().y < kLeastUpright)
        timer -= world().time().delta();
    else
        timer = waitTime;
    if (timer <= 0) {
        timer = 0;
        ResetPosition();
    }
    if (requireReseting())
        ResetPosition();
    bike->accel = speed;
}

void AI_Movement::ResetPosition() {
    engine::Log::Info("We resetted AI coz it was stuck at a point too long!");
    if (lastCurrentIndex == currentIndex) {
        engine::Log::Info(
            "Had to increase the current index coz AI was getting spawned again and again at the "
            "same point");
        currentIndex += 1;
    } else {
        lastCurrentIndex = currentIndex;
    }
    engine::Log::Info("Current index" + std::to_string(currentIndex));
    if (currentIndex != 0)
        PlaceAt(currentIndex - 1, currentIndex);
    else
        PlaceAt(0, 1);
    speed = 1;
    game_object().SetActive(true);
    if (timer <= 0)
        timer = waitTime;
}

void AI_Movement::ResetAiBikeForStaringRace() {
    if (vehicle::BikeControl* bike = myBC.get()) {
        bike->speed = 0;
        bike->currentGear = 0;
    }
    if (auto* rb = game_object().GetComponent<engine::Rigidbody>()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
    }
    PlaceAt(currentIndex, currentIndex + 1);
    speed = 1;
}

bool AI_Movement::requireReseting() const {
    const engine::GameObject* target = curTarget.get();
    if (!target)
        return false;
    return std::fabs(transform().position().y - target->transform().position().y) >= fallDistance;
}

void AI_Movement::InvokeDestroy() {
    Invoke(kDestroyOperation, kDestroyDelay);
}

bool AI_Movement::CallOperation(std::string_view name) {
    if (name == kDestroyOperation) {
        world().Destroy(game_object());
        return true;
    }
    if (name == "ResetPosition") {
        ResetPosition();
        return true;
    }
    return false;
}

void AI_Movement::OnTriggerEnter(engine::Collider& other) {
    const engine::GameObject& marker = other.game_object();
    if (!marker.CompareTag(kPlayerPathTag) || completedRace)
        return;
    const int n = NodeNumber(marker.name, -1);
    if (n >= positionIndex)
        positionIndex = n + 1;
    if (myBC && myBC->theCR)
        myBC->theCR->checkpointsCollected = positionIndex;
}

void AI_Movement::RemapRefs(const engine::RefRemap& remap) {
    races::AIRaceRider::RemapRefs(remap);
    remap.Apply(myBC);
    remap.Apply(abs);
}

}  // namespace ai
