// The parkour run: its checkpoint count, the skip after a rewarded advert and the slow-motion
// finish.

#include "cameras/zelnor_camera.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"
#include "hud/selected_car_ui.h"
#include "races/checkpoint.h"
#include "races/checkpoint_resetter.h"
#include "services/sound_manager.h"

namespace races {
namespace {
// The finish plays on at a tenth of normal speed until the rider leaves the result.
constexpr float kSlowMotion = 0.1f;
}  // namespace

void Checkpoint_Resetter::Parkour_CollectCheckpoint() {
    checkpointsCollected += 1;
    if (theSM && theSM->cpSound)
        theSM->cpSound->Play();
}

void Checkpoint_Resetter::RearmParkourCheckpoints() {
    for (const engine::Ref<engine::GameObject>& point : allCPs)
        if (point)
            if (auto* cp = point->GetComponent<Checkpoint>())
                cp->collectedOnce = false;
}

void Checkpoint_Resetter::SkipCPForParkour() {
    if (!startRecordingTime)
        return;
    if (theSCUI)
        theSCUI->SkipvideoWatch = false;
    if (AreWeOnLastCheckpoint()) {
        engine::Log::Info("We are on last CP!");
        return;
    }
    engine::Log::Info("Skipping Checkpoint for Parkour!");
    const engine::Ref<engine::GameObject>& next = allCPs[static_cast<size_t>(checkpointsCollected)];
    if (!next)
        return;
    lastPosition = next->transform().position();
    lastEulers = next->transform().euler_angles();
    // Entering that checkpoint then counts it.
    PutVehicleOnLastCheckpoint();
}

void Checkpoint_Resetter::GiveRaceCompletePrompt_Parkour() {
    // The bike rides on in slow motion and may come back into the finish: the result that
    // has been paid is not shown, or paid, a second time.
    if (!lastRace.ran || lastRace.state != RaceRecord::State::running)
        return;
    engine::Time& time = world().time();
    time.time_scale = kSlowMotion;
    time.fixed_delta = initFDT * kSlowMotion;
    // The result waits in scaled time: 0.4 s at a tenth of normal speed is 4 s of real time.
    EndRaceWon();
}

}  // namespace races
