#pragma once
// The settings panel, in the garage and in the riding scene: restores and stores the effects and
// music volumes, the speed unit and the graphics level, wires the panel's widgets and applies
// the values. The effects slider is the live sound volume of the bikes and the sound manager.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class Camera;
class KeyValueStore;
}  // namespace engine
namespace engine::ui {
class Dropdown;
class Image;
class Slider;
}  // namespace engine::ui

namespace services {

class Sound_Manager;
class Speedometer;

class Game_Settings final : public engine::Cloneable<Game_Settings> {
public:
    /// Far clip plane (m) of graphics levels 0, 1 and 2.
    static constexpr float kFarClip[3] = {600, 500, 400};

    /// Store keys of the four settings (scene values).
    std::string soundsKey = "ppf_SoundVolume";
    std::string musicKey = "ppf_MusicVolume";
    std::string speedUnitKey = "ppf_SpeedUnit";
    std::string graphicsKey = "ppf_Graphics";
    /// Effects and music volume, 0 … 1; either may be empty.
    engine::Ref<engine::ui::Slider> soundsSlider;
    engine::Ref<engine::ui::Slider> musicSlider;
    /// Graphics choice; option index = 2 − graphics level; may be empty.
    engine::Ref<engine::ui::Dropdown> graphicsDD;
    /// The two speed-unit buttons; each has a text as its first child; may be empty.
    engine::Ref<engine::ui::Image> IMG_KMPH;
    engine::Ref<engine::ui::Image> IMG_MPH;
    /// Receives the two volumes; may be empty.
    engine::Ref<Sound_Manager> theSM;
    /// The scene camera whose far clip plane follows the graphics level; may be empty.
    engine::Ref<engine::Camera> mainCam;
    /// The speedometer; empty in the garage, which is how the garage is told apart.
    engine::Ref<Speedometer> theMGM;
    /// Current graphics level 0, 1 or 2.
    int32_t graphics = 0;

    /// Bound to the km/h button: shows and stores km/h.
    void ApplyKMPH_SpeedUnit();
    /// Bound to the mph button: shows and stores mph.
    void ApplyMPH_SpeedUnit();
    /// Applies graphics level `i` (quality level and far clip plane) and stores it.
    void ApplyGraphicsSettings(int i);
    /// Effects slider changed: volume to the sound manager and the bikes, stored as value + 1.
    void OnSoundsChanged();
    /// Music slider changed: volume to the sound manager, stored as value + 1.
    void OnMusicChanged();
    /// The live sound-effects volume 0 … 1 (the slider's value; 1 before start).
    float SoundVolume() const;

    void Start() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "Game_Settings"; }

private:
    /// The stored volume as a slider value; a never-stored one is written as full volume first.
    float RestoreVolume(engine::KeyValueStore* store, const std::string& key);
    void ApplySoundsVolume(float v);
    void SetFarClip(int level);
    void PaintUnitButtons(bool mph);
    engine::KeyValueStore* store() const;
    float sounds_volume_ = 1;
};

}  // namespace services
