#include "services/sound_manager.h"

namespace services {

// The music sources and their filter join when the audio sources do; until then the choice is
// kept so the switch is already observable.
void Sound_Manager::DullBG(bool flag) {
    highPassAppliedOnBG = flag;
    if (flag)
        highPassCutOff = 5000;
}
void Sound_Manager::SetBikeSoundsOff(bool off) {
    bikeSoundsOff = off;
}
void Sound_Manager::StartEventMusic() {
    eventMusicPlaying = true;
}
void Sound_Manager::StartNonEventMusic() {
    eventMusicPlaying = false;
}

}  // namespace services
