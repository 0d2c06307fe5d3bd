#pragma once
// Background music, its high-pass dulling and the bike's sound rig; one per scene.

#include <string_view>

#include "engine/component.h"

namespace services {

class Sound_Manager : public engine::Cloneable<Sound_Manager> {
public:
    /// The music is dulled; other components also clear it directly.
    bool highPassAppliedOnBG = false;
    bool dullOnStart = true;
    /// Hz the filter eases to while dulled.
    float highPassCutOff = 5000;
    /// The race music is the one chosen.
    bool eventMusicPlaying = false;

    /// The current bike's sound rig is silenced.
    bool bikeSoundsOff = false;

    /// Dulls (true) or releases (false) the music.
    void DullBG(bool flag);
    /// Silences (true) or restores (false) the current bike's sounds.
    void SetBikeSoundsOff(bool off);
    /// Switches to the race music.
    void StartEventMusic();
    /// Switches to the music outside races.
    void StartNonEventMusic();

    std::string_view type_name() const override { return "Sound_Manager"; }
};

}  // namespace services
