// The sound manager on the silent audio device: which music plays, the high-pass sweep frame by
// frame, the bike sound switch and the two volumes.
#include "services/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/headless/silent_audio.h"
#include "engine/scene/world.h"
#include "races/car_selection.h"
#include "races/inter_level_info.h"
#include "tests/engine/audio/wave_capture.h"
#include "vehicle/bike_control.h"

namespace {

using engine::AudioSource;
using engine::GameObject;
using races::gameModes;
using services::Sound_Manager;

// With the sweep factor of 5 used below, one frame closes 5/60 = 1/12 of the distance to the
// target.
constexpr float kDt = 1.0f / 60;

// Borrowed pointers into the world. The sources keep the order of the volumes given to Bike(), so
// sources[1] has the second volume.
struct BikeRig {
    vehicle::BikeControl* control = nullptr;
    std::vector<AudioSource*> sources;
};

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        // The instance is static and outlives a test. Clearing it before and after each one keeps
        // a holder from leaking into a case that expects none.
        races::InterLevelInfo::instance.reset();
        world.Provide<engine::AudioDevice>(engine::CreateSilentAudio(world));
    }
    ~SoundManagerTest() override { races::InterLevelInfo::instance.reset(); }

    AudioSource& Source(const char* name, float volume = 1, GameObject* parent = nullptr) {
        auto& s = world.CreateObject(name, parent).AddComponent<AudioSource>();
        s.clip = wheelie_test::Tone(220, 1);
        // Looping rules out a clip simply running out, so a false is_playing() means the source
        // was stopped.
        s.loop = true;
        s.volume = volume;
        return s;
    }
    /// Builds the scene; `mode` adds the cross-scene holder, `race_music` the race source.
    void Build(std::optional<gameModes> mode, bool race_music = true, bool dull_on_start = true) {
        // Lives to the end of the method, so it spans both the creation of the components and the
        // wiring of their fields.
        engine::World::BuildBatch batch(world);
        if (mode)
            world.CreateObject("Holder").AddComponent<races::InterLevelInfo>().gameMode = *mode;
        music = &Source("Music", 0.8f);
        if (race_music)
            race = &Source("RaceMusic", 0.6f);
        GameObject& ui = world.CreateObject("UI Sounds");
        ui_click = &Source("Click", 0.7f, &ui);
        // Sits one level deeper than the click, so the volume test also covers UI sources that are
        // not direct children of the UI root.
        ui_coin = &Source("Coin", 0.9f, &world.CreateObject("Group", &ui));

        GameObject& selection = world.CreateObject("Selection");
        selection.SetActive(false);  // only its current bike is read here
        cs = &selection.AddComponent<races::Car_Selection>();
        // Three different volumes, one of them zero, let the tests tell scaling (0.5 becomes 0.25
        // at half) from plain assignment.
        bikes.push_back(Bike("Bike0", {1.0f, 0.5f, 0.0f}));
        bikes.push_back(Bike("Bike1", {0.4f}));
        cs->currentBike = bikes[0].control;

        sm = &world.CreateObject("Sound Manager").AddComponent<Sound_Manager>();
        sm->nonEventSound = music;
        // Null when Build was told to leave out the race music.
        sm->eventSound = race;
        sm->allUISound = &ui;
        sm->gameSounds.theCS = cs;
        sm->dullOnStart = dull_on_start;
    }
    // The layers are children of one Sound object, so switching that object off silences the whole
    // bike at once.
    BikeRig Bike(const char* name, std::vector<float> volumes) {
        BikeRig rig;
        GameObject& root = world.CreateObject(name);
        rig.control = &root.AddComponent<vehicle::BikeControl>();
        GameObject& sound = world.CreateObject("Sound", &root);
        rig.control->Sound = &sound;
        for (float v : volumes) rig.sources.push_back(&Source("Layer", v, &sound));
        return rig;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }
    // Follows whichever music is current. It needs ahpf to be set, so the tests run a frame before
    // calling it.
    engine::HighPassFilter& Filter() { return sm->ahpf->high_pass; }

    // Owns every object that the pointers below refer to; those stay null until Build runs.
    engine::World world;
    AudioSource* music = nullptr;
    AudioSource* race = nullptr;
    AudioSource* ui_click = nullptr;
    AudioSource* ui_coin = nullptr;
    races::Car_Selection* cs = nullptr;
    std::vector<BikeRig> bikes;
    Sound_Manager* sm = nullptr;
};

struct MusicCase {
    const char* name;
    std::optional<gameModes> mode;  // nothing: no cross-scene holder
    bool race_music;
    // The expected outcome, kept apart from the mode because a race mode without race music falls
    // back to the ordinary music.
    bool plays_race_music;
};

class MusicChoiceTest : public SoundManagerTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicChoiceTest, RaceModesPlayRaceMusicAndEverythingElseTheOther) {
    Build(GetParam().mode, GetParam().race_music);
    Frames(2);
    AudioSource* chosen = GetParam().plays_race_music ? race : music;
    AudioSource* other = GetParam().plays_race_music ? music : race;
    EXPECT_EQ(sm->currentBGSound.get(), chosen);
    EXPECT_EQ(sm->ahpf.get(), chosen);
    EXPECT_TRUE(chosen->enabled());
    EXPECT_TRUE(chosen->is_playing());
    // Null only in the case without race music, where the ordinary music is the chosen one.
    if (other) {
        EXPECT_FALSE(other->enabled());
        EXPECT_FALSE(other->is_playing());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MusicChoiceTest,
    ::testing::Values(MusicCase{"NoHolder", std::nullopt, true, false},
                      MusicCase{"FreeRide", gameModes::freeRoam, true, false},
                      MusicCase{"Checkpoint", gameModes::checkpoint, true, true},
                      MusicCase{"Parkour", gameModes::parkour, true, true},
                      MusicCase{"AIRace", gameModes::AIRace, true, true},
                      MusicCase{"RaceWithoutRaceMusic", gameModes::checkpoint, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerTest, ReleasedMusicSweepsDownFrameByFrameAndSwitchesTheFilterOffAtTheFloor) {
    Build(std::nullopt);
    Frames(1);
    ASSERT_TRUE(Filter().enabled);
    // Dulling on start begins at the top of the range, whereas DullBG(true) begins at 100.
    ASSERT_FLOAT_EQ(Filter().cutoff_hz, 5000);

    sm->DullBG(false);
    float expected = 5000;
    int frames = 0;
    while (expected > 100) {
        Frames(1);
        ++frames;
        // The sweep aims at 0, not at the floor, so it really crosses 100 instead of creeping
        // towards it: 5000, 4583.3, 4201.4 and so on.
        expected = expected + (0 - expected) * kDt * 5;
        // The frame that reaches the floor also clamps the cutoff and disables the filter, so it
        // is checked after the loop.
        if (expected <= 100)
            break;
        ASSERT_NEAR(Filter().cutoff_hz, expected, 0.01f) << "frame " << frames;
        ASSERT_TRUE(Filter().enabled) << "frame " << frames;
    }
    EXPECT_FLOAT_EQ(Filter().cutoff_hz, 100);
    EXPECT_FALSE(Filter().enabled);
    // The value is about 108.7 after 44 frames and 99.6 after 45.
    EXPECT_EQ(frames, 45);  // 5000·(11/12)^n first reaches 100 at n = 45
    // More frames must neither lower the cutoff further nor switch the filter back on.
    Frames(10);
    EXPECT_FLOAT_EQ(Filter().cutoff_hz, 100);
    EXPECT_FALSE(Filter().enabled);
}

TEST_F(SoundManagerTest, DullStartsAtTheFloorAndClimbsEvenWhileTheGameIsFrozen) {
    Build(std::nullopt, true, /*dull_on_start=*/false);
    Frames(1);
    EXPECT_FALSE(Filter().enabled);
    world.time().time_scale = 0;  // a loss or photo mode freezes the game behind the dulled music
    sm->DullBG(true);
    // Checked before any frame runs: the call itself enables the filter and sets the floor.
    EXPECT_TRUE(Filter().enabled);
    EXPECT_FLOAT_EQ(Filter().cutoff_hz, 100);
    float expected = 100;
    for (int i = 1; i <= 30; ++i) {
        Frames(1);
        // The climb uses real frame time despite the zero time scale: 100, 508.3, 882.6 and so on.
        expected += (5000 - expected) * kDt * 5;
        ASSERT_NEAR(Filter().cutoff_hz, expected, 0.01f) << "frame " << i;
    }
    // After 30 frames the cutoff is near 4640.
    EXPECT_GT(Filter().cutoff_hz, 4000);
}

TEST_F(SoundManagerTest, DullToASpecificCutOffHoldsThereUntilReleased) {
    Build(std::nullopt, true, false);
    Frames(1);
    sm->DullBGToSpecific(3000);
    EXPECT_TRUE(sm->highPassAppliedOnBG);
    EXPECT_TRUE(Filter().enabled);
    EXPECT_FLOAT_EQ(Filter().cutoff_hz, 3000);
    // A plain dull would climb towards 5000 during these frames; a specific one must stay put.
    Frames(20);
    EXPECT_FLOAT_EQ(Filter().cutoff_hz, 3000);
    sm->highPassAppliedOnBG = false;  // how the pause menu lets go
    // From 3000 the sweep needs about 40 frames to reach the floor, so 120 leave ample room.
    Frames(120);
    EXPECT_FALSE(Filter().enabled);
}

TEST_F(SoundManagerTest, BikeSoundsGoSilentAndComeBackOnTheCurrentBike) {
    Build(std::nullopt);
    Frames(1);
    // Confirms the layers play beforehand, so the silence checked later is the switch's doing.
    for (AudioSource* s : bikes[0].sources) ASSERT_TRUE(s->is_playing());
    sm->SetBikeSoundsOff(true);
    Frames(1);
    EXPECT_FALSE(bikes[0].control->Sound->active_self());
    for (AudioSource* s : bikes[0].sources) EXPECT_FALSE(s->is_playing());
    sm->SetBikeSoundsOff(false);
    Frames(1);
    for (AudioSource* s : bikes[0].sources) EXPECT_TRUE(s->is_playing());

    cs->currentBike = bikes[1].control;  // the player changed bikes
    sm->SetBikeSoundsOff(true);
    // The switch acts on the bike selected at the time of the call; the earlier bike keeps its
    // sound on.
    EXPECT_TRUE(bikes[0].control->Sound->active_self());
    EXPECT_FALSE(bikes[1].control->Sound->active_self());
}

TEST_F(SoundManagerTest, EffectsVolumeScalesEachBikeSourceFromItsOwnVolumeAndNeverCompounds) {
    Build(std::nullopt);
    Frames(1);
    const std::vector<AudioSource*>& layers = bikes[0].sources;
    sm->ChangeVolumeForSounds(0.5f);
    // Repeated on purpose: scaling the already scaled volume would leave the second layer at 0.125
    // instead of 0.25.
    sm->ChangeVolumeForSounds(0.5f);
    EXPECT_FLOAT_EQ(layers[0]->volume, 0.5f);
    EXPECT_FLOAT_EQ(layers[1]->volume, 0.25f);
    EXPECT_FLOAT_EQ(layers[2]->volume, 0);
    // UI sources take the slider value itself: 0.5, not 0.7 · 0.5 = 0.35.
    EXPECT_FLOAT_EQ(ui_click->volume, 0.5f);
    EXPECT_FLOAT_EQ(ui_coin->volume, 0.5f);

    sm->ChangeVolumeForSounds(0);
    // Works only if the original volumes are remembered, since scaling up from a current volume of
    // 0 would stay at 0.
    sm->ChangeVolumeForSounds(1);  // a source once silenced comes back
    EXPECT_FLOAT_EQ(layers[0]->volume, 1);
    EXPECT_FLOAT_EQ(layers[1]->volume, 0.5f);

    sm->ChangeVolumeForSounds(7);  // clamped
    EXPECT_FLOAT_EQ(layers[0]->volume, 1);
    EXPECT_FLOAT_EQ(ui_click->volume, 1);

    sm->SetBikeSoundsOff(true);  // a hidden rig still follows the slider
    sm->ChangeVolumeForSounds(0.5f);
    EXPECT_FLOAT_EQ(layers[1]->volume, 0.25f);
}

TEST_F(SoundManagerTest, SwitchedMusicTakesTheMusicVolumeAndTheDull) {
    Build(gameModes::freeRoam);
    Frames(1);
    sm->ChangeVolumeForMusic(0);
    EXPECT_FLOAT_EQ(music->volume, 0);
    // Set on the ordinary music; the switch below has to carry both the filter state and the
    // cutoff over to the race source.
    sm->DullBGToSpecific(2500);

    sm->StartEventMusic();
    Frames(1);
    EXPECT_EQ(sm->currentBGSound.get(), race);
    EXPECT_TRUE(race->is_playing());
    EXPECT_FALSE(music->is_playing());
    EXPECT_FLOAT_EQ(race->volume, 0)
        << "a muted music setting must not play race music at full volume";
    EXPECT_TRUE(race->high_pass.enabled);
    EXPECT_FLOAT_EQ(race->high_pass.cutoff_hz, 2500);

    // Given while the race music plays, yet the ordinary music must have it once it returns.
    sm->ChangeVolumeForMusic(0.4f);
    sm->StartNonEventMusic();
    Frames(1);
    EXPECT_TRUE(music->is_playing());
    // The setting replaces the source's own volume: 0.4, not 0.8 · 0.4 = 0.32.
    EXPECT_FLOAT_EQ(music->volume, 0.4f);
}

TEST_F(SoundManagerTest, MusicVolumeAppliedBeforeStartReachesTheChosenMusic) {
    // The settings may start before the sound manager has chosen its music.
    Build(gameModes::checkpoint);
    // No frame has run yet, so the value has to be kept until the music is chosen.
    sm->ChangeVolumeForMusic(0.3f);
    Frames(1);
    EXPECT_EQ(sm->currentBGSound.get(), race);
    EXPECT_FLOAT_EQ(race->volume, 0.3f);
}

TEST_F(SoundManagerTest, RaceWithoutRaceMusicKeepsTheMusicPlaying) {
    Build(gameModes::freeRoam, /*race_music=*/false);
    Frames(1);
    sm->StartEventMusic();
    Frames(1);
    EXPECT_EQ(sm->currentBGSound.get(), music);
    EXPECT_TRUE(music->is_playing());
    // The flag records that event music was requested, even though the ordinary source goes on
    // playing.
    EXPECT_TRUE(sm->eventMusicPlaying);
}

}  // namespace
