/*
 * Progress along the route comes from trigger contacts. InitializeValues takes the start node and
 * direction from startIndex and endIndex, which must be set beforehand; each accepted marker then
 * updates currentIndex and hands position, yaw and progress to theCR. ForcedResetPosition turns
 * currentIndex back into a place on the route. Once CompleteRace has set completedRace, further
 * markers are ignored.
 */
#include "races/player_position.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/operation_table.h"
#include "engine/scene/world.h"
#include "races/checkpoint_resetter.h"
#include "races/route_chain.h"
#include "vehicle/bike_control.h"

namespace races {
namespace {
// Time scale of a timed-out finish.
constexpr float kTimedOutScale = 0.02f;
}  // namespace

// Callers pass computed indices such as startIndex − 2 without checking them, so an index off
// either end, or a missing route, yields null here.
engine::GameObject* playerPosition::NodeAt(int index) const {
    if (!referencePath || index < 0 || index >= static_cast<int>(referencePath->nodes.size()))
        return nullptr;
    return referencePath->nodes[static_cast<size_t>(index)].get();
}

void playerPosition::PlaceBike(int at, int toward, float lift) {
    engine::GameObject* node = NodeAt(at);
    if (!node)
        return;
    engine::Transform& t = transform();
    const engine::Vec3 p = node->transform().position() + engine::Vec3{0, lift, 0};
    t.SetPosition(p);
    // Near the route's end there may be no node that far on: the facing stays.
    if (engine::GameObject* next = NodeAt(toward)) {
        engine::Vec3 look = next->transform().position() + engine::Vec3{0, lift, 0};
        // Aiming at the bike's own height keeps it level: on a slope it turns towards the next
        // node without pitching up or down.
        look.y = p.y;
        t.LookAt(look);
    }
    // The drive controller may already have asked the body to keep its old attitude.
    if (auto* rb = game_object().GetComponent<engine::Rigidbody>())
        rb->MoveRotation(t.rotation());
    lastTop = t.position().y;
}

void playerPosition::Start() {
    if (!playerBC)
        playerBC = game_object().GetComponent<vehicle::BikeControl>();
    InitializeValues();
}

// The order of the two indices decides the direction: start 0 and end 40 faces node 2, while start
// 30 and end 0 is a reverse ride and faces node 28.
void playerPosition::InitializeValues() {
    currentIndex = startIndex;
    reverseRace = endIndex < startIndex;
    PlaceBike(startIndex, reverseRace ? startIndex - 2 : startIndex + 2, 0);
    lastTop = transform().position().y;
}

// currentIndex is the node ahead, so the last one passed lies one step back. With currentIndex 8
// on a forward ride the bike lands on node 7, facing node 9.
void playerPosition::ForcedResetPosition() {
    game_object().SetActive(false);
    if (reverseRace)
        PlaceBike(currentIndex + 1, currentIndex - 1, 1);
    else
        PlaceBike(currentIndex - 1, currentIndex + 1, 1);
    game_object().SetActive(true);
}

void playerPosition::CompleteRace() {
    if (!completedRace) {
        if (playerBC)
            playerBC->activeControl = false;
        if (timedOut)
            world().time().time_scale = kTimedOutScale;
    }
    completedRace = true;
}

// Clearing completedRace lets CompleteRace take control away again after an earlier finish, and
// clearing timedOut makes it leave the time scale alone.
void playerPosition::RewardedEndRace() {
    completedRace = false;
    timedOut = false;
    CompleteRace();
}

void playerPosition::OnTriggerEnter(engine::Collider& other) {
    // The markers' triggers reach a tracker that is off as well.
    if (!enabled() || completedRace)
        return;
    const engine::GameObject& marker = other.game_object();
    if (!marker.CompareTag(kPlayerPathTag))
        return;
    // Markers behind the rider never move the progress back.
    const int n = NodeNumber(marker.name, -1);
    // Passing marker 7 while heading for 5 sets 8, so skipped markers are made up for; touching
    // marker 6 afterwards changes nothing. A name without a number reads as −1, which is below a
    // start at 0 or later.
    if (n >= currentIndex)
        currentIndex = n + 1;
    if (theCR) {
        theCR->lastPosition = marker.transform().position();
        // Only the yaw is kept, so a lean or wheelie at the marker does not enter the reset
        // attitude.
        theCR->lastEulers = {0, transform().euler_angles().y, 0};
        theCR->AIRaceCheckPointCollected(currentIndex);
    }
    lastTop = transform().position().y;
}

void playerPosition::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(referencePath);
    remap.Apply(theCR);
    remap.Apply(playerBC);
}

bool playerPosition::CallOperation(std::string_view name) {
    static constexpr engine::Operation<playerPosition> kOperations[] = {
        {"ForcedResetPosition", &playerPosition::ForcedResetPosition},
        {"CompleteRace", &playerPosition::CompleteRace},
        {"RewardedEndRace", &playerPosition::RewardedEndRace},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace races
