/*
 * Start restores sound, music, speed unit and graphics level from the key-value store, applies
 * them, and only then attaches the slider and dropdown handlers, so that restoring does not run
 * them. Later changes go through those handlers or through operations called by name, and each
 * applies its value and saves it. Most collaborators are optional: without a store the defaults
 * apply and nothing is saved, and without a slider the restored volume is still applied.
 */
#include "services/game_settings.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/key_value_store.h"
#include "engine/operation_table.h"
#include "engine/renderer.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "services/sound_manager.h"
#include "services/speedometer.h"
#include "vehicle/bike_control.h"

namespace services {

namespace {

using engine::Color;

// The label is the Text on the image's first child; a button lacking that child or the Text still
// gets its background.
void Paint(engine::ui::Image* image, Color background, Color label) {
    if (!image)
        return;
    image->color = background;
    if (engine::GameObject* first = image->transform().GetChild(0))
        if (auto* text = first->GetComponent<engine::ui::Text>())
            text->color = label;
}

}  // namespace

engine::KeyValueStore* Game_Settings::store() const {
    return world().Get<engine::KeyValueStore>();
}

// Volumes are stored one higher than they are, which keeps silence apart from a missing entry. A
// slider at 0.4 is stored as 1.4 and read back as 0.4; a missing entry is written as 2 and gives
// full volume, 1.
float Game_Settings::RestoreVolume(engine::KeyValueStore* kv, const std::string& key) {
    float v = kv ? kv->GetFloat(key) : 0.0f;
    // Only an absent entry reads 0: a silent slider is stored as 1.
    if (v == 0) {
        v = 2;
        if (kv)
            kv->SetFloat(key, v);
    }
    return v - 1;
}

void Game_Settings::Start() {
    engine::KeyValueStore* kv = store();

    float sounds = RestoreVolume(kv, soundsKey);
    if (soundsSlider) {
        soundsSlider->SetValue(sounds);
        // Read back so that the volume applied is the one the slider actually holds.
        sounds = soundsSlider->value();
    }
    ApplySoundsVolume(sounds);
    // The handler holds a Ref and tests it on each call, so a slider that outlives this component
    // does not reach a dead object.
    if (soundsSlider)
        soundsSlider->on_value_changed.Add([self = engine::Ref<Game_Settings>(this)](float) {
            if (self)
                self->OnSoundsChanged();
        });

    float music = RestoreVolume(kv, musicKey);
    if (musicSlider) {
        musicSlider->SetValue(music);
        music = musicSlider->value();
    }
    if (theSM)
        theSM->ChangeVolumeForMusic(music);
    if (musicSlider)
        musicSlider->on_value_changed.Add([self = engine::Ref<Game_Settings>(this)](float) {
            if (self)
                self->OnMusicChanged();
        });

    // Both calls also save the unit, so a first run stores 0 for km/h.
    if (kv && kv->GetInt(speedUnitKey) != 0)
        ApplyMPH_SpeedUnit();
    else
        ApplyKMPH_SpeedUnit();

    graphics = kv ? kv->GetInt(graphicsKey) : 0;
    if (theMGM)
        ApplyGraphicsSettings(graphics);
    else
        SetFarClip(
            graphics);  // the garage leaves the quality level alone until the player picks one

    if (graphicsDD) {
        // The dropdown lists the levels in reverse: option 0 is level 2 and option 2 is level 0.
        // The same subtraction converts both ways.
        graphicsDD->SetValue(2 - graphics);
        graphicsDD->on_value_changed.Add([self = engine::Ref<Game_Settings>(this)](int option) {
            if (!self)
                return;
            self->graphics = 2 - option;
            self->ApplyGraphicsSettings(self->graphics);
        });
    }
}

void Game_Settings::ApplyGraphicsSettings(int i) {
    // The level asked for, not the field: a direct call must not leave quality and far clip apart.
    graphics = i;
    if (auto* renderer = world().Get<engine::Renderer>())
        renderer->SetQualityLevel(i);
    SetFarClip(i);
    if (engine::KeyValueStore* kv = store())
        kv->SetInt(graphicsKey, i);
}

// Levels outside 0 to 2 leave the camera as it is, which also guards the index into kFarClip.
void Game_Settings::SetFarClip(int level) {
    if (!mainCam || level < 0 || level > 2)
        return;
    mainCam->far_clip = kFarClip[level];
}

// The chosen unit gets a white button with a black label, the other one the reverse.
void Game_Settings::PaintUnitButtons(bool mph) {
    Paint(IMG_KMPH.get(), mph ? Color::Black() : Color::White(),
          mph ? Color::White() : Color::Black());
    Paint(IMG_MPH.get(), mph ? Color::White() : Color::Black(),
          mph ? Color::Black() : Color::White());
}

void Game_Settings::ApplyKMPH_SpeedUnit() {
    if (theMGM)
        theMGM->useMPH = false;
    PaintUnitButtons(false);
    if (engine::KeyValueStore* kv = store())
        kv->SetInt(speedUnitKey, 0);
}

void Game_Settings::ApplyMPH_SpeedUnit() {
    if (theMGM)
        theMGM->useMPH = true;
    PaintUnitButtons(true);
    if (engine::KeyValueStore* kv = store())
        kv->SetInt(speedUnitKey, 1);
}

// Applies without saving; OnSoundsChanged does the saving. soundVolume is a static member, so one
// assignment reaches all bikes, and the local copy answers SoundVolume when there is no slider.
void Game_Settings::ApplySoundsVolume(float v) {
    sounds_volume_ = v;
    vehicle::BikeControl::soundVolume = v;
    if (theSM)
        theSM->ChangeVolumeForSounds(v);
}

// Takes the value from the slider rather than as an argument, so it can also be called by name
// through CallOperation. The added 1 matches what RestoreVolume subtracts.
void Game_Settings::OnSoundsChanged() {
    if (!soundsSlider)
        return;
    const float v = soundsSlider->value();
    ApplySoundsVolume(v);
    if (engine::KeyValueStore* kv = store())
        kv->SetFloat(soundsKey, v + 1);
}

void Game_Settings::OnMusicChanged() {
    if (!musicSlider)
        return;
    const float v = musicSlider->value();
    if (theSM)
        theSM->ChangeVolumeForMusic(v);
    if (engine::KeyValueStore* kv = store())
        kv->SetFloat(musicKey, v + 1);
}

float Game_Settings::SoundVolume() const {
    return soundsSlider ? soundsSlider->value() : sounds_volume_;
}

bool Game_Settings::CallOperation(std::string_view name) {
    // Callers use these strings, so renaming a method must leave its string unchanged.
    static constexpr engine::Operation<Game_Settings> kOperations[] = {
        {"ApplyKMPH_SpeedUnit", &Game_Settings::ApplyKMPH_SpeedUnit},
        {"ApplyMPH_SpeedUnit", &Game_Settings::ApplyMPH_SpeedUnit},
        {"OnSoundsChanged", &Game_Settings::OnSoundsChanged},
        {"OnMusicChanged", &Game_Settings::OnMusicChanged},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace services
