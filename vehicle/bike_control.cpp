#include "vehicle/bike_control.h"

#include "engine/world.h"

namespace vehicle {

using engine::Clamp;

float BikeControl::SoundVolume() const { return Clamp(soundVolume, 0.0f, 1.0f); }

bool BikeControl::IsAIBike() const { return game_object().CompareTag(kAITag); }

void BikeControl::ShiftUp() {
    const float now = world().time().time_since_level_load();
    if (now < shiftDelay) return;
    const int top = static_cast<int>(bikeSetting.gears.size()) - 1;
    if (currentGear >= top) return;
    PlayGearSound();
    if (bikeSetting.automaticGear) {
        ++currentGear;
    } else if (currentGear == 0 && NeutralGear) {
        currentGear = 1;
        NeutralGear = false;
    } else if (currentGear == 0) {
        NeutralGear = true;
    } else {
        ++currentGear;
    }
    shiftDelay = now + 2.5f;
    shiftTime = 1.5f;
}

void BikeControl::ShiftDown() {
    const float now = world().time().time_since_level_load();
    if (now < shiftDelay) return;
    if (!(currentGear > 0 || NeutralGear)) return;
    PlayGearSound();
    if (bikeSetting.automaticGear) {
        // Gear 0 is the bottom of the table: neutral can only drop into reverse.
        if (currentGear > 0)
            --currentGear;
        else
            NeutralGear = false;
    } else if (currentGear == 0) {
        NeutralGear = false;
    } else if (currentGear == 1) {
        if (!NeutralGear) {
            currentGear = 0;
            NeutralGear = true;
        }
    } else {
        --currentGear;
    }
    shiftDelay = now + 0.1f;
    shiftTime = 2.0f;
}

void BikeControl::PlayGearSound() {}

WheelComponent BikeControl::SetWheelComponent(engine::GameObject& wheel, engine::GameObject& axle,
                                              bool drive, float maxSteer) {
    WheelComponent w;
    w.wheel = wheel;
    w.axle = axle;
    w.drive = drive;
    w.maxSteer = maxSteer;
    w.startPos = axle.transform().local_position;
    return w;
}

void BikeControl::Awake() {
    controlMode = ControlMode::touch;
    if (bikeSetting.automaticGear) NeutralGear = false;
}

void BikeControl::Update() {}
void BikeControl::FixedUpdate() {}
void BikeControl::ResetBike() {}
void BikeControl::OnCollisionEnter(const engine::Collision&) {}

void BikeControl::RemapRefs(const engine::RefRemap& remap) {
    for (auto& p : Particle) remap.Apply(p);
    for (auto& w : wheelco) remap.Apply(w);
}

bool BikeControl::CallOperation(std::string_view name) {
    if (name == "ShiftUp") {
        ShiftUp();
        return true;
    }
    if (name == "ShiftDown") {
        ShiftDown();
        return true;
    }
    return false;
}

}  // namespace vehicle
