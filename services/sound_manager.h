#pragma once
// Background music, its high-pass dulling and the bike's sound rig; one per scene. Applies the
// two volume settings: effects to the UI sounds and the current bike's sources, music to the
// music in use. Also holds the checkpoint chime the race manager plays.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class AudioSource;
}  // namespace engine
namespace vehicle {
class CurrentBike;
}  // namespace vehicle

namespace services {

/// The link to the current bike's sound rig.
struct inGameSounds {
    /// Bike selection of the riding scene; empty in the garage.
    engine::Ref<vehicle::CurrentBike> theCS;
    /// The current bike's `Sound` object, refreshed from `theCS` on demand; may be empty.
    engine::Ref<engine::GameObject> bikeSoundsObject;
};

class Sound_Manager final : public engine::Cloneable<Sound_Manager> {
public:
    /// Cut-off (Hz) at and below which the filter is switched off.
    static constexpr float kFilterFloor = 100;
    /// Cut-off (Hz) a plain dull climbs to.
    static constexpr float kDulledCutOff = 5000;
    /// Fraction per second of the remaining distance the cut-off eases by.
    static constexpr float kSweepRate = 5;

    /// The music source in use; chosen at start.
    engine::Ref<engine::AudioSource> currentBGSound;
    /// Music outside races.
    engine::Ref<engine::AudioSource> nonEventSound;
    /// Music during races; may be empty (then every scene plays `nonEventSound`).
    engine::Ref<engine::AudioSource> eventSound;
    /// The source whose high-pass filter is swept: the music in use.
    engine::Ref<engine::AudioSource> ahpf;
    /// The music is dulled; other components also clear it directly.
    bool highPassAppliedOnBG = false;
    /// Start dulled.
    bool dullOnStart = true;
    /// Hz the filter eases to while dulled.
    float highPassCutOff = kDulledCutOff;
    /// Link to the current bike.
    inGameSounds gameSounds;
    /// Parent of every UI sound source; may be empty.
    engine::Ref<engine::GameObject> allUISound;
    /// Every audio source below `allUISound`, collected at creation.
    std::vector<engine::Ref<engine::AudioSource>> allUISounds;
    /// Checkpoint chime, played by the race manager; may be empty.
    engine::Ref<engine::AudioSource> cpSound;
    /// A race's music was asked for (at start in a race mode, or by StartEventMusic).
    bool eventMusicPlaying = false;
    /// The current bike's sound rig is silenced.
    bool bikeSoundsOff = false;

    /// Dulls (true) or releases (false) the music.
    void DullBG(bool flag);
    /// Dulls the music towards cut-off `val` Hz at once.
    void DullBGToSpecific(float val);
    /// Hides (true) or shows (false) the current bike's sound object.
    void SetBikeSoundsOff(bool off);
    /// Switches to the race music (the non-race music when there is none).
    void StartEventMusic();
    /// Switches to the music outside races.
    void StartNonEventMusic();
    /// Applies the effects volume 0 … 1 to the UI sounds and the bike's sources.
    void ChangeVolumeForSounds(float v);
    /// Applies the music volume 0 … 1 to the music in use (and to music switched to later).
    void ChangeVolumeForMusic(float v);
    /// Collects `allUISounds` from below `allUISound`.
    void GetAllUI_Sounds();

    void Awake() override;
    void Start() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "Sound_Manager"; }

private:
    struct BaseVolume {
        engine::Ref<engine::AudioSource> source;
        float volume = 1;
    };
    void SwitchMusic(engine::Ref<engine::AudioSource> next);
    void RefreshBikeSounds();
    /// The authored volume of a bike source, remembered the first time it is seen.
    float BaseVolumeOf(engine::AudioSource& source);
    std::vector<BaseVolume> bike_base_volumes_;
    std::optional<float> music_volume_;
};

}  // namespace services
