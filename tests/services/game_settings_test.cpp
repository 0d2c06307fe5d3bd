// The settings panel against an in-memory store: what a fresh install, a stored value and a moved
// widget read and write, and what the graphics level does to the quality level and far clip.
#include "services/game_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "cameras/bike_camera.h"
#include "engine/audio/audio_source.h"
#include "engine/headless/headless_renderer.h"
#include "engine/headless/silent_audio.h"
#include "engine/platform/memory_store.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_factory.h"
#include "services/sound_manager.h"
#include "vehicle/bike_control.h"

namespace {

using engine::Color;
using engine::MemoryStore;
using services::Game_Settings;

/// A panel with every widget, a camera, a sound manager with music, and the world's services.
/// `riding` adds the speedometer, which is how the riding scene differs from the garage.
struct SettingsPanel {
    // The store is copied from `kv`, so what the panel writes stays in `store`. A test that wants
    // to carry it over to another panel must copy it back.
    explicit SettingsPanel(MemoryStore& kv, bool riding = true, int initial_quality = 1) {
        auto owned = std::make_unique<MemoryStore>(kv);
        // The raw pointer is taken before the move, since `owned` is empty once the world has the
        // store.
        store = owned.get();
        world.Provide<engine::KeyValueStore>(std::move(owned));
        renderer = &world.Provide<engine::Renderer>(engine::CreateHeadlessRenderer(world));
        // Set before the first frame, so a test can choose a level that differs from the expected
        // one and see whether starting the panel changed it.
        renderer->SetQualityLevel(initial_quality);
        world.Provide<engine::AudioDevice>(engine::CreateSilentAudio(world));
        // Stays open until the constructor returns, so all objects are created and all fields
        // wired inside one batch. Tests call Frame() afterwards, before they check what the panel
        // did.
        engine::World::BuildBatch batch(world);
        camera = &world.CreateObject("Main Camera").AddComponent<engine::Camera>();
        // None of the graphics levels uses 1000 (they give 400, 500 and 600), so this value still
        // being there means the far clip was not touched.
        camera->far_clip = 1000;
        music = &world.CreateObject("Music").AddComponent<engine::AudioSource>();
        sound = &world.CreateObject("Sound").AddComponent<services::Sound_Manager>();
        sound->nonEventSound = music;
        sound->dullOnStart = false;

        auto& panel = world.CreateObject("Settings");
        const engine::ui::RectPlacement box{};
        settings = &panel.AddComponent<Game_Settings>();
        settings->soundsSlider = &engine::ui::CreateSlider(panel, "Sounds", box);
        settings->musicSlider = &engine::ui::CreateSlider(panel, "Music", box);
        settings->graphicsDD =
            &engine::ui::CreateDropdown(panel, "Graphics", box, {"High", "Medium", "Low"});
        // Walks over the addresses of the two fields so that each can be assigned in the loop.
        // Image and label start red, a colour the panel is not expected to paint, so a widget it
        // missed fails both the white and the black check.
        for (auto* img : {&settings->IMG_KMPH, &settings->IMG_MPH}) {
            auto& image = engine::ui::CreateImage(panel, "Unit", box, Color::Red());
            engine::ui::CreateText(image.game_object(), "Label", box, "km/h", 32, Color::Red());
            *img = &image;
        }
        settings->theSM = sound;
        settings->mainCam = camera;
        if (riding)
            settings->theMGM =
                &world.CreateObject("BikeCamera").AddComponent<cameras::BikeCamera>();
    }
    void Frame() { world.Frame(1.0f / 60); }
    /// What the store holds under `key`, or nothing when never written.
    template <class T>
    std::optional<T> Stored(const std::string& key) const {
        // A value held under another type also comes back as nothing, because get_if matches the
        // exact type. Reading an int32_t key as float therefore looks like a key that was never
        // written.
        const MemoryStore::Value* v = store->Find(key);
        if (!v)
            return std::nullopt;
        const T* t = std::get_if<T>(v);
        return t ? std::optional<T>(*t) : std::nullopt;
    }
    static Color LabelColor(const engine::ui::Image& img) {
        // Relies on the label being the image's first child, as the constructor builds it. There
        // is no null check, so a change to that layout breaks this helper.
        return img.transform().GetChild(0)->GetComponent<engine::ui::Text>()->color;
    }

    // Owns the services, and the pointers below refer to objects made in it. They own nothing and
    // must not be used once the panel is gone.
    engine::World world;
    MemoryStore* store = nullptr;
    engine::Renderer* renderer = nullptr;
    engine::Camera* camera = nullptr;
    engine::AudioSource* music = nullptr;
    services::Sound_Manager* sound = nullptr;
    Game_Settings* settings = nullptr;
};

/// The speedometer's unit flag, once the follow camera has one; nothing before.
template <class Speedometer>
std::optional<bool> UseMph(const Speedometer& speedometer) {
    // The test for the member depends on the template parameter, so the branch that does not apply
    // is dropped without being compiled. In an ordinary function the missing member would be a
    // compile error.
    if constexpr (requires { speedometer.useMPH; })
        return speedometer.useMPH;
    else
        return std::nullopt;
}

// The store holds the slider value plus one: 0 is kept as 1, 0.5 as 1.5 and 1 as 2. A stored
// silence thus differs from a key that reads as zero. A fresh install starts at full volume and
// writes 2.
struct VolumeCase {
    const char* name;
    std::optional<float> stored;  // nothing: a fresh install
    float slider;                 // what the slider restores to
    float stored_after;           // what the store holds after start
};

class VolumeRestoreTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeRestoreTest, BothVolumesRestoreAsValueMinusOneAndReachTheirListeners) {
    const VolumeCase& c = GetParam();
    MemoryStore kv;
    // Made only to read the key names from its defaults, so the test does not repeat the strings.
    const Game_Settings keys;
    if (c.stored) {
        kv.SetFloat(keys.soundsKey, *c.stored);
        kv.SetFloat(keys.musicKey, *c.stored);
    }
    SettingsPanel p(kv);
    // Static and shared by all tests, so it may hold an earlier result. No slider case expects -1,
    // so a match below shows that this panel's start wrote the value.
    vehicle::BikeControl::soundVolume = -1;
    p.Frame();
    EXPECT_FLOAT_EQ(p.settings->soundsSlider->value(), c.slider);
    EXPECT_FLOAT_EQ(p.settings->musicSlider->value(), c.slider);
    // Compares optionals, so a key that was never written fails too. Exact comparison works
    // because 1, 1.5 and 2 have exact float forms.
    EXPECT_EQ(p.Stored<float>(keys.soundsKey), c.stored_after);
    EXPECT_EQ(p.Stored<float>(keys.musicKey), c.stored_after);
    // The effects volume is live for the bikes, the music volume is on the music.
    EXPECT_FLOAT_EQ(vehicle::BikeControl::soundVolume, c.slider);
    EXPECT_FLOAT_EQ(p.settings->SoundVolume(), c.slider);
    EXPECT_FLOAT_EQ(p.music->volume, c.slider);
}

INSTANTIATE_TEST_SUITE_P(Encodings, VolumeRestoreTest,
                         ::testing::Values(VolumeCase{"FreshInstall", std::nullopt, 1, 2},
                                           VolumeCase{"StoredSilent", 1.0f, 0, 1},
                                           VolumeCase{"StoredHalf", 1.5f, 0.5f, 1.5f},
                                           VolumeCase{"StoredFull", 2.0f, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameSettings, MovedSlidersStoreValuePlusOneAndASilentOneComesBackSilent) {
    MemoryStore kv;
    {
        SettingsPanel p(kv);
        p.Frame();
        // No frame runs between moving the sliders and the checks, so the store and both listeners
        // must be updated within SetValue itself.
        p.settings->soundsSlider->SetValue(0);
        p.settings->musicSlider->SetValue(0.25f);
        EXPECT_EQ(p.Stored<float>(p.settings->soundsKey), 1.0f);
        EXPECT_EQ(p.Stored<float>(p.settings->musicKey), 1.25f);
        EXPECT_FLOAT_EQ(vehicle::BikeControl::soundVolume, 0);
        EXPECT_FLOAT_EQ(p.music->volume, 0.25f);
        // Brings the panel's writes back to `kv` before the panel and its world are destroyed.
        // Without this the second panel would start from an empty store.
        kv = *p.store;
    }
    // Stands for the next run of the game: 1 must come back as 0, not as the full volume of a
    // fresh install, and 1.25 as 0.25.
    SettingsPanel again(kv);
    again.Frame();
    EXPECT_FLOAT_EQ(again.settings->soundsSlider->value(), 0);
    EXPECT_FLOAT_EQ(again.settings->musicSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(vehicle::BikeControl::soundVolume, 0);
    // The volume is static and would otherwise stay silent for whatever test runs next in this
    // process.
    vehicle::BikeControl::soundVolume = 1;
}

// The stored unit is 1 for mph and 0 for km/h. The test starts from mph, so the switch to km/h has
// to repaint both images and both labels.
TEST(GameSettings, SpeedUnitButtonsPaintTheChosenOneWhiteAndStoreIt) {
    MemoryStore kv;
    kv.SetInt(Game_Settings{}.speedUnitKey, 1);
    SettingsPanel p(kv);
    p.Frame();
    // References to the live images, so the checks after the switch see the new colours without
    // fetching the images again.
    const auto& kmph = *p.settings->IMG_KMPH;
    const auto& mph = *p.settings->IMG_MPH;
    EXPECT_EQ(mph.color, Color::White());
    EXPECT_EQ(SettingsPanel::LabelColor(mph), Color::Black());
    EXPECT_EQ(kmph.color, Color::Black());
    EXPECT_EQ(SettingsPanel::LabelColor(kmph), Color::White());
    EXPECT_EQ(p.Stored<int32_t>(p.settings->speedUnitKey), 1);
    // The speedometer's unit flag arrives with the follow camera; checked once it exists.
    if (auto mph = UseMph(*p.settings->theMGM)) {
        EXPECT_TRUE(*mph);
    }

    // The operation is named by a string, which the compiler cannot check, so the returned flag is
    // tested as well.
    EXPECT_TRUE(p.settings->CallOperation("ApplyKMPH_SpeedUnit"));
    EXPECT_EQ(kmph.color, Color::White());
    EXPECT_EQ(SettingsPanel::LabelColor(kmph), Color::Black());
    EXPECT_EQ(mph.color, Color::Black());
    EXPECT_EQ(SettingsPanel::LabelColor(mph), Color::White());
    EXPECT_EQ(p.Stored<int32_t>(p.settings->speedUnitKey), 0);
    if (auto mph = UseMph(*p.settings->theMGM)) {
        EXPECT_FALSE(*mph);
    }
}

// The options run from high to low, so the option is 2 - level. The far clip is 600 - 100 * level:
// level 2 is option 0 with 400, and level 0 is option 2 with 600. A higher level sees less far.
struct GraphicsCase {
    int level;
    int option;
    float far_clip;
};

class GraphicsLevelTest : public ::testing::TestWithParam<GraphicsCase> {};

TEST_P(GraphicsLevelTest, RidingSceneAppliesTheStoredLevelEverywhere) {
    const GraphicsCase& c = GetParam();
    MemoryStore kv;
    kv.SetInt(Game_Settings{}.graphicsKey, c.level);
    // The renderer starts on a level other than the stored one: 2 for level 1, and 1 for levels 0
    // and 2. The quality check below can therefore pass only if start applied the level.
    SettingsPanel p(kv, /*riding=*/true, /*initial_quality=*/c.level == 1 ? 2 : 1);
    p.Frame();
    EXPECT_EQ(p.settings->graphics, c.level);
    EXPECT_EQ(p.settings->graphicsDD->value(), c.option);
    EXPECT_EQ(p.renderer->quality_level(), c.level);
    EXPECT_FLOAT_EQ(p.camera->far_clip, c.far_clip);
    EXPECT_EQ(p.Stored<int32_t>(p.settings->graphicsKey), c.level);
}

TEST_P(GraphicsLevelTest, DropdownOptionPicksLevelTwoMinusOption) {
    const GraphicsCase& c = GetParam();
    MemoryStore kv;
    // Stores a level other than the one to be picked, so SetValue makes a real change. For level 0
    // the dropdown moves from option 0 to 2, for level 1 from 2 to 1, and for level 2 from 2 to 0.
    kv.SetInt(Game_Settings{}.graphicsKey, c.level == 0 ? 2 : 0);
    SettingsPanel p(kv);
    // The stored level has to be restored first; otherwise start could overwrite the choice made
    // below.
    p.Frame();
    p.settings->graphicsDD->SetValue(c.option);
    EXPECT_EQ(p.settings->graphics, c.level);
    EXPECT_EQ(p.renderer->quality_level(), c.level);
    EXPECT_FLOAT_EQ(p.camera->far_clip, c.far_clip);
    EXPECT_EQ(p.Stored<int32_t>(p.settings->graphicsKey), c.level);
}

INSTANTIATE_TEST_SUITE_P(Levels, GraphicsLevelTest,
                         ::testing::Values(GraphicsCase{2, 0, 400}, GraphicsCase{1, 1, 500},
                                           GraphicsCase{0, 2, 600}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

// With no speedometer, start reads the missing level as 0 and sets the far clip to 600 and the
// dropdown to option 2, but leaves the renderer at 2 and writes nothing. A change of the dropdown
// then applies and stores everything.
TEST(GameSettings, GarageStartMovesOnlyTheFarClipUntilTheDropdownChanges) {
    MemoryStore kv;  // level 0: nothing stored yet
    SettingsPanel p(kv, /*riding=*/false, /*initial_quality=*/2);
    p.Frame();
    EXPECT_FLOAT_EQ(p.camera->far_clip, 600);
    EXPECT_EQ(p.renderer->quality_level(), 2);
    EXPECT_EQ(p.settings->graphicsDD->value(), 2);
    // Guards against start writing back the default level, which would make a fresh install look
    // like a player's choice.
    EXPECT_EQ(p.Stored<int32_t>(p.settings->graphicsKey), std::nullopt);

    // Option 1 is level 2 - 1 = 1, hence the far clip of 500.
    p.settings->graphicsDD->SetValue(1);
    EXPECT_EQ(p.renderer->quality_level(), 1);
    EXPECT_FLOAT_EQ(p.camera->far_clip, 500);
    EXPECT_EQ(p.Stored<int32_t>(p.settings->graphicsKey), 1);
}

TEST(GameSettings, AnUnknownStoredLevelLeavesTheFarClipAlone) {
    MemoryStore kv;
    // Outside the range 0 to 2, so no far clip belongs to it and the camera keeps its 1000. The
    // renderer stays at 2.
    kv.SetInt(Game_Settings{}.graphicsKey, 7);
    SettingsPanel p(kv, /*riding=*/false, /*initial_quality=*/2);
    p.Frame();
    EXPECT_FLOAT_EQ(p.camera->far_clip, 1000);
    EXPECT_EQ(p.renderer->quality_level(), 2);
}

TEST(GameSettings, DirectApplyUsesItsArgumentNotTheCurrentField) {
    MemoryStore kv;
    kv.SetInt(Game_Settings{}.graphicsKey, 2);
    SettingsPanel p(kv);
    p.Frame();
    // The test means something only if the field differs from the argument: using the field would
    // give quality 2 and a far clip of 400 instead of 0 and 600.
    ASSERT_EQ(p.settings->graphics, 2);
    p.settings->ApplyGraphicsSettings(0);
    EXPECT_EQ(p.renderer->quality_level(), 0);
    EXPECT_FLOAT_EQ(p.camera->far_clip, 600);
    // The call also brings the field and the store into line with its argument.
    EXPECT_EQ(p.settings->graphics, 0);
    EXPECT_EQ(p.Stored<int32_t>(p.settings->graphicsKey), 0);
}

}  // namespace
