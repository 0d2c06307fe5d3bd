/*
 * Plays one of two music sources, dulls it with a high-pass sweep, and scales the UI and bike
 * sounds. SwitchMusic points currentBGSound and ahpf at the same source, so volume changes and the
 * sweep in Update both act on the music in use. A bike source must be recorded before its volume
 * is first scaled, because the first volume seen is the base for later scaling.
 */
#include "services/sound_manager.h"

#include <algorithm>

#include "engine/audio_source.h"
#include "engine/math.h"
#include "engine/operation_table.h"
#include "engine/world.h"
#include "services/level_choice.h"
#include "vehicle/bike_control.h"
#include "vehicle/current_bike.h"

namespace services {

using engine::AudioSource;

void Sound_Manager::Awake() {
    GetAllUI_Sounds();
}

void Sound_Manager::GetAllUI_Sounds() {
    if (!allUISound)
        return;
    allUISounds.clear();
    for (AudioSource* s : allUISound->GetComponentsInChildren<AudioSource>(true))
        allUISounds.emplace_back(s);
}

void Sound_Manager::Start() {
    const LevelChoice* choice = world().FindFirst<LevelChoice>(true);
    // A scene without a LevelChoice counts as no race, and so does a race without eventSound.
    // StartEventMusic differs: it sets eventMusicPlaying even when eventSound is empty.
    const bool race = choice && choice->RaceChosen() && eventSound;
    eventMusicPlaying = race;
    SwitchMusic(race ? eventSound : nonEventSound);
    // Take the bike sources' own volumes before any setting scales them.
    RefreshBikeSounds();
    if (dullOnStart) {
        // DullBG puts the cut-off at the floor to climb from there; the lines after it jump
        // straight to the full dull, so the scene opens without a sweep.
        DullBG(true);
        if (AudioSource* f = ahpf.get())
            f->high_pass.cutoff_hz = kDulledCutOff;
    }
}

void Sound_Manager::Update() {
    AudioSource* f = ahpf.get();
    if (!f)
        return;
    // Real time: the music dulls behind screens that freeze the game (pause, loss, photo mode).
    const float t = world().time().unscaled_delta() * kSweepRate;
    float& cutoff = f->high_pass.cutoff_hz;
    if (highPassAppliedOnBG) {
        // Covers a share of the remaining distance each frame. At 0.02 s per frame t is 0.1, so a
        // climb from 100 to 5000 goes to 590, then 1031.
        cutoff = engine::Lerp(cutoff, highPassCutOff, t);
        return;
    }
    // Eases towards 0, not the floor: aiming at 100 would only creep closer to it and might never
    // reach the switch-off below.
    if (cutoff > kFilterFloor)
        cutoff = engine::Lerp(cutoff, 0.0f, t);
    if (cutoff <= kFilterFloor) {
        cutoff = kFilterFloor;
        f->high_pass.enabled = false;
    }
}

void Sound_Manager::DullBG(bool flag) {
    highPassAppliedOnBG = flag;
    // Releasing only clears the flag; Update then sweeps the cut-off down and disables the filter.
    if (!flag)
        return;
    // Resets the target, which DullBGToSpecific may have changed.
    highPassCutOff = kDulledCutOff;
    if (AudioSource* f = ahpf.get()) {
        f->high_pass.enabled = true;
        f->high_pass.cutoff_hz = kFilterFloor;
    }
}

void Sound_Manager::DullBGToSpecific(float val) {
    highPassCutOff = val;
    if (AudioSource* f = ahpf.get()) {
        f->high_pass.enabled = true;
        f->high_pass.cutoff_hz = val;
    }
    highPassAppliedOnBG = true;
}

void Sound_Manager::RefreshBikeSounds() {
    if (vehicle::CurrentBike* cs = gameSounds.theCS.get()) {
        vehicle::BikeControl* bike = cs->currentBike.get();
        // Without a current bike the link is emptied, so the previous bike's rig is no longer
        // touched. Without theCS the link stays as it was.
        gameSounds.bikeSoundsObject = bike ? bike->Sound : engine::Ref<engine::GameObject>();
    }
    // Called only to record each source's volume; the result is not needed.
    if (engine::GameObject* rig = gameSounds.bikeSoundsObject.get())
        for (AudioSource* s : rig->GetComponentsInChildren<AudioSource>(true)) BaseVolumeOf(*s);
}

float Sound_Manager::BaseVolumeOf(AudioSource& source) {
    // Drop records of sources that are gone, so a long ride of bike changes does not pile up.
    std::erase_if(bike_base_volumes_, [](const BaseVolume& b) { return !b.source; });
    for (const BaseVolume& b : bike_base_volumes_)
        if (b.source.get() == &source)
            return b.volume;
    // With 0.8 recorded, an effects volume of 0.5 gives 0.4, and a return to 1 gives 0.8 again.
    bike_base_volumes_.push_back({engine::Ref<AudioSource>(source), source.volume});
    return source.volume;
}

void Sound_Manager::SetBikeSoundsOff(bool off) {
    bikeSoundsOff = off;
    // Refreshed first so that the switch acts on the current bike's rig.
    RefreshBikeSounds();
    if (engine::GameObject* rig = gameSounds.bikeSoundsObject.get())
        rig->SetActive(!off);
}

void Sound_Manager::SwitchMusic(engine::Ref<AudioSource> next) {
    // The old filter is copied before ahpf is replaced, or its dull would be lost.
    AudioSource* old = ahpf.get();
    const engine::HighPassFilter carried = old ? old->high_pass : engine::HighPassFilter{};
    currentBGSound = next;
    ahpf = next;
    if (AudioSource* e = eventSound.get())
        e->SetEnabled(false);
    if (AudioSource* n = nonEventSound.get())
        n->SetEnabled(false);
    AudioSource* now = currentBGSound.get();
    if (!now)
        return;
    // The new music keeps the player's volume and the dull the old music had.
    if (music_volume_)
        now->volume = *music_volume_;
    if (old && old != now)
        now->high_pass = carried;
    now->SetEnabled(true);
}

void Sound_Manager::StartEventMusic() {
    eventMusicPlaying = true;
    // Without race music the race keeps the music it has rather than falling silent.
    SwitchMusic(eventSound ? eventSound : nonEventSound);
}

void Sound_Manager::StartNonEventMusic() {
    eventMusicPlaying = false;
    SwitchMusic(nonEventSound);
}

void Sound_Manager::ChangeVolumeForSounds(float v) {
    v = engine::Clamp01(v);
    for (auto& ui : allUISounds)
        if (AudioSource* s = ui.get())
            s->volume = v;
    RefreshBikeSounds();
    // Scale each source's own volume, never its current one: repeated moves must not compound.
    if (engine::GameObject* rig = gameSounds.bikeSoundsObject.get())
        for (AudioSource* s : rig->GetComponentsInChildren<AudioSource>(true))
            s->volume = BaseVolumeOf(*s) * v;
}

void Sound_Manager::ChangeVolumeForMusic(float v) {
    v = engine::Clamp01(v);
    music_volume_ = v;
    if (AudioSource* s = currentBGSound.get())
        s->volume = v;
}

// A new Ref field needs its own line here to be remapped too.
void Sound_Manager::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(currentBGSound);
    remap.Apply(nonEventSound);
    remap.Apply(eventSound);
    remap.Apply(ahpf);
    remap.Apply(gameSounds.theCS);
    remap.Apply(gameSounds.bikeSoundsObject);
    remap.Apply(allUISound);
    for (auto& s : allUISounds) remap.Apply(s);
    remap.Apply(cpSound);
}

bool Sound_Manager::CallOperation(std::string_view name) {
    static constexpr engine::Operation<Sound_Manager> kOperations[] = {
        {"StartEventMusic", &Sound_Manager::StartEventMusic},
        {"StartNonEventMusic", &Sound_Manager::StartNonEventMusic},
        {"GetAllUI_Sounds", &Sound_Manager::GetAllUI_Sounds},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace services
