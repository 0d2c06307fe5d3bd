/*
 * Builds a complete race scene in memory for tests and hands out raw pointers to its parts.
 * RaceScene's constructor assembles the world in a fixed order, since later parts are wired to
 * earlier ones; no frame runs until a test calls Run. Tests then move a bike by setting its
 * transform, run frames and read the result from the HUD, collector, wallet or bike. Level numbers
 * are zero-based and index the reward records, start positions and start checkpoints alike.
 * StartedLevel wraps a scene whose reward record is replaced before the first frame.
 */
#pragma once
// A small riding scene built in code: the manager object with the HUD, reward table, bike
// selection and start positions; two bikes, each with its race manager on a collider child;
// one start position per level, level 11 with a course of checkpoints; Bullet physics.

#include <memory>
#include <string>
#include <vector>

#include "cameras/bike_camera.h"
#include "content/procedural_clips.h"
#include "economy/player_wallet.h"
#include "economy/stored_keys.h"
#include "engine/animation/animator.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/memory_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "hud/data_collector.h"
#include "hud/get_rewards.h"
#include "hud/in_air_controls.h"
#include "hud/selected_car_ui.h"
#include "races/best_times.h"
#include "races/car_selection.h"
#include "races/checkpoint.h"
#include "races/checkpoint_resetter.h"
#include "races/game_manager_for_race.h"
#include "races/inter_level_info.h"
#include "races/world_objects_manager.h"
#include "services/sound_manager.h"
#include "vehicle/bike_control.h"

namespace race_test {

using engine::GameObject;
using engine::Vec3;

// Reads the object's own flag, so a star under a hidden end panel is judged by itself and not by
// the panel. An unset reference counts as not shown.
inline bool Shown(const engine::Ref<GameObject>& o) {
    return o && o->active_self();
}
inline std::string TextOf(const engine::Ref<engine::ui::Text>& t) {
    return t ? t->text : "<none>";
}

// Pointers into the scene's world, owning nothing, so a copy refers to the same bike. The control,
// body and air-time component sit on root; cr sits on the collider child.
struct Bike {
    GameObject* root = nullptr;
    vehicle::BikeControl* control = nullptr;
    engine::Rigidbody* body = nullptr;
    hud::In_Air_Controls* air = nullptr;
    GameObject* collider = nullptr;
    races::Checkpoint_Resetter* cr = nullptr;
};

struct SceneOptions {
    /// Without a holder the scene runs on the editor values of the bike selection.
    bool holder = true;
    // Mode, level and bike_choice reach the scene only through the holder; with holder false they
    // have no effect on it.
    races::gameModes mode = races::gameModes::freeRoam;
    int level = 0;
    int bike_choice = 0;
    // Copied to the bike selection whether or not there is a holder.
    int editor_mode = 0;
    /// The level with a course (a checkpoint race unless it is a parkour level), and its
    /// checkpoints.
    int course_level = 11;
    // Zero gives an empty course, and then finish has nothing to mark.
    int course_checkpoints = 8;
    /// The course's last entry is its finish.
    bool finish = false;
    /// An in-memory store with the wallet and the best times on it.
    bool economy = false;
};

class RaceScene {
public:
    // Repeats the default of SceneOptions::course_level as a separate literal, so change both
    // together. The recovery tests also use this value as a distance in metres when bounding the
    // put-back spot.
    static constexpr int kCourseLevel = 11;
    // By the naming in BuildLevels, this level's course object is "Race_3" (27 - 24).
    static constexpr int kAILevel = 27;

    explicit RaceScene(const SceneOptions& options = {}) {
        // These instances are static and outlive a scene, so whatever an earlier test left is
        // dropped before this scene creates its own.
        races::InterLevelInfo::instance.reset();
        hud::DataCollector::_instance.reset();
        economy::Player_Wallet::instance.reset();
        races::Best_Times::instance.reset();
        world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
        // The store is provided before the wallet and best times are created. Without economy,
        // store, wallet and times all stay null.
        if (options.economy) {
            store = &world.Provide<engine::KeyValueStore>(std::make_unique<engine::MemoryStore>());
            // A first run's tutorial would hold the game.
            store->SetInt(economy::keys::kTutorial, 1);
        }
        // Lives until the constructor returns, so the fields set after each AddComponent below are
        // in place before the batch closes.
        engine::World::BuildBatch batch(world);
        if (options.economy) {
            wallet = &world.CreateObject("Player_Wallet").AddComponent<economy::Player_Wallet>();
            times = &world.CreateObject("Best_Times").AddComponent<races::Best_Times>();
        }
        if (options.holder) {
            auto& h = world.CreateObject("Holder").AddComponent<races::InterLevelInfo>();
            h.gameMode = options.mode;
            h.levelChoice = options.level;
            h.BikeChoice = options.bike_choice;
        }
        // The ground is a square of road 4000 m wide, its top at y = 0, with the void beyond.
        // Two triangles, as the city's ground: rays against one huge box are not reliable.
        auto& ground = world.CreateObject("Ground");
        // Half the side: the ground ends at x and z of ±2000. The recovery tests count on that
        // edge, placing bikes at x 2030 and 2500 to be over the void.
        constexpr float h = 2000;
        // The triangles share the diagonal between corners 1 and 2 and are wound the same way, so
        // the normals from their corner order both point up.
        ground.AddComponent<engine::MeshCollider>().SetMesh(
            {{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}}, {0, 2, 1, 1, 2, 3});

        manager = &world.CreateObject("Manager");
        // Needs manager, because the HUD component is added to it.
        BuildHud();
        rewards = &manager->AddComponent<hud::GetRewards>();
        // One record per level, so a level number is a valid index. Amounts differ by level to
        // make a mixed-up index show: record 11 is "Level12" with 1200.
        for (int i = 0; i < races::kLevelCount; ++i)
            rewards->allRewards.push_back(
                {"Level" + std::to_string(i + 1), 100 * (i + 1), 10, 5, 0, 0});
        dc = &world.CreateObject("Collector").AddComponent<hud::DataCollector>();
        sound = &world.CreateObject("Sound").AddComponent<services::Sound_Manager>();
        camera = &world.CreateObject("BikeCamera").AddComponent<cameras::BikeCamera>();
        // Must exist before the bikes, as BuildBike stores this pointer in each race manager.
        gmr = &manager->AddComponent<races::GameManagerForRace>();
        gmr->SetEnabled(false);

        // Both bikes start on the same spot. At 0.6 m the 1.2 m high collider box just reaches the
        // ground.
        for (int i = 0; i < 2; ++i)
            bikes.push_back(BuildBike("Bike" + std::to_string(i), {0, 0.6f, 0}));
        // The bike selection comes before the levels: its level start must not depend on the
        // start checkpoints having started first.
        cs = &manager->AddComponent<races::Car_Selection>();
        // Same order as bikes, so an index means the same bike in both lists.
        for (auto& b : bikes) cs->allBikes.push_back(b.control);
        cs->selectedBike = 0;
        cs->selectedMode = options.editor_mode;
        cs->theBikeCaM = camera;
        wom = &manager->AddComponent<races::World_Objects_Manager>();
        BuildLevels(options.course_level, options.course_checkpoints, options.finish);
        // Filled only once BuildLevels has run; the position in the list is the level number.
        wom->allStartPositions = starts;
        // Set here and not in BuildBike, since the bikes are built before wom exists.
        for (auto& b : bikes) b.cr->theWOM = wom;
    }

    /// Runs `seconds` of real time in frames of `dt`.
    void Run(float seconds, float dt = 1.0f / 60) {
        // Rounds to the nearest whole frame, so a quotient just under a whole number loses none:
        // 0.05 s at 1/60 is 3 frames, 3.5 s is 210. Less than half a frame runs nothing. The count
        // ignores time_scale, so frames still pass while game time stands still.
        for (int n = static_cast<int>(seconds / dt + 0.5f); n > 0; --n) world.Frame(dt);
    }
    // Looks the bike up on each call. A reference kept across ChangeBike still means the earlier
    // bike, so ask again after a change.
    const Bike& current() const {
        for (auto& b : bikes)
            if (b.control == cs->currentBike.get())
                return b;
        // Reached when the selection's current bike is unset or not one of ours.
        return bikes[0];
    }
    races::Checkpoint_Resetter& cr() const { return *current().cr; }
    /// Puts the current bike inside the start checkpoint of `level`.
    void RideInto(int level) {
        // Only moves the bike, keeping its rotation; run frames afterwards for the checkpoint to
        // react. Level 11 puts it at x 600. The level must be below kLevelCount.
        const Bike& b = current();
        Vec3 p = starts[level]->transform().position();
        b.root->transform().SetPosition({p.x, 0.6f, p.z});
    }

    // Declared before the other members so that it is destroyed last, after the references in
    // starts that point into it.
    engine::World world;
    engine::KeyValueStore* store = nullptr;
    economy::Player_Wallet* wallet = nullptr;
    races::Best_Times* times = nullptr;
    GameObject* manager = nullptr;
    hud::Selected_Car_UI* ui = nullptr;
    hud::GetRewards* rewards = nullptr;
    hud::DataCollector* dc = nullptr;
    services::Sound_Manager* sound = nullptr;
    cameras::BikeCamera* camera = nullptr;
    races::GameManagerForRace* gmr = nullptr;
    races::Car_Selection* cs = nullptr;
    races::World_Objects_Manager* wom = nullptr;
    engine::Animator* prompt_animator = nullptr;
    std::vector<Bike> bikes;
    std::vector<engine::Ref<GameObject>> starts;
    // Parallel to starts: entry i is the checkpoint on the trigger child of start i.
    std::vector<races::Checkpoint*> start_checkpoints;
    // The course's points in riding order, the finish included; empty if course_level matches no
    // level.
    std::vector<GameObject*> course;

private:
    GameObject* Panel(const char* name, GameObject* parent) {
        return &world.CreateObject(name, parent);
    }
    engine::ui::Text* Label(const char* name, GameObject* parent) {
        return &world.CreateObject(name, parent).AddComponent<engine::ui::Text>();
    }

    // Object names such as "Reward", "Level" and "Star1" recur under different panels, so reach
    // widgets through the fields of ui and not by name. Each end panel is created before its
    // labels because they become its children.
    void BuildHud() {
        ui = &manager->AddComponent<hud::Selected_Car_UI>();
        GameObject* canvas = &world.CreateObject("HUD");
        ui->raceStartPrompt = Panel("RaceStartPrompt", canvas);
        prompt_animator = &ui->raceStartPrompt->AddComponent<engine::Animator>(
            content::clips::PromptController({"Race Start"}, {"Race Start Reversed"}));
        ui->raceStartPrompt_HeadingTxt = Label("Heading", ui->raceStartPrompt.get());
        ui->raceStartPrompt_RewardTxt = Label("Reward", ui->raceStartPrompt.get());
        ui->countDownScreen = Panel("CountDown", canvas);
        for (const char* n : {"CP_Group0", "CP_Group1"})
            ui->allCheckpointModeUI.push_back(Panel(n, canvas));
        ui->allParkoutUI.push_back(Panel("Parkour_Group", canvas));
        ui->allDriftModeUI.push_back(Panel("Drift_Group", canvas));
        ui->timerText = Label("Timer", canvas);
        ui->checkpointsCollectedText = Label("CPCount", canvas);
        ui->Position_player = Label("Position", canvas);
        ui->wrongSideDrift = Panel("WrongSide", canvas);
        ui->raceEndPrompt_FreeRoam = Panel("EndFreeRoam", canvas);
        ui->freeRoam_RewardTxt = Label("FreeRoamReward", canvas);
        ui->raceEndPrompt_Parkour = Panel("EndParkour", canvas);
        // Sits on the canvas beside the end panel, not inside it, so hiding the panel leaves this
        // object's own flag alone.
        ui->raceNextBTN_Parkour = Panel("NextParkour", canvas);
        GameObject* parkour_end = ui->raceEndPrompt_Parkour.get();
        ui->claim2x_Parkour = Panel("Claim2x", parkour_end);
        ui->completionTimeParkourTxt = Label("Time", parkour_end);
        ui->bestCompletionTimeParkourTxt = Label("Best", parkour_end);
        ui->completionRewardParkourTxt = Label("Reward", parkour_end);
        ui->noResetTxt = Label("NoReset", parkour_end);
        ui->airTimeRewardTxt = Label("AirTime", parkour_end);
        ui->totalRewardParkourTxt = Label("Total", parkour_end);
        ui->doubleRewardTxt_Parkour = Label("Double", parkour_end);
        ui->Parkour_Level_txt = Label("Level", parkour_end);
        ui->star1Parkour = Panel("Star1", parkour_end);
        ui->star2Parkour = Panel("Star2", parkour_end);
        ui->star3Parkour = Panel("Star3", parkour_end);
        ui->raceEndPrompt_Checkpoint = Panel("EndCP", canvas);
        ui->raceNextBTN_Checkpoint = Panel("NextCP", canvas);
        GameObject* end = ui->raceEndPrompt_Checkpoint.get();
        ui->claim2x_CP = Panel("Claim2x", end);
        ui->completionTimeCPTxt = Label("Time", end);
        ui->bestCompletionTimeCPTxt = Label("Best", end);
        ui->completionRewardCPTxt = Label("Reward", end);
        // Object names and field names part ways here: noDamageTxt is on "NoReset" and
        // driftTimeRewardTxt on "NoNitro".
        ui->noDamageTxt = Label("NoReset", end);
        ui->driftTimeRewardTxt = Label("NoNitro", end);
        ui->totalRewardCPTxt = Label("Total", end);
        ui->doubleRewardTxt_CP = Label("Double", end);
        ui->CP_Level_num_txt = Label("Level", end);
        ui->star1CP = Panel("Star1", end);
        ui->star2CP = Panel("Star2", end);
        ui->star3CP = Panel("Star3", end);
        ui->raceEndPrompt_Drift = Panel("EndDrift", canvas);
        ui->raceNextBTN_Drift = Panel("NextDrift", canvas);
        GameObject* drift_end = ui->raceEndPrompt_Drift.get();
        ui->claim2x_Drift = Panel("Claim2xDrift", drift_end);
        ui->driftPointsTxt = Label("TimeDrift", drift_end);
        ui->bestDriftPointsTxt = Label("BestDrift", drift_end);
        ui->completionRewardDriftTxt = Label("RewardDrift", drift_end);
        ui->noDamageDriftRewardTxt = Label("NoResetDrift", drift_end);
        ui->noNOSDriftRewardTxt = Label("NoNitroDrift", drift_end);
        ui->totalRewardDriftTxt = Label("TotalDrift", drift_end);
        ui->doubleRewardTxt_Drift = Label("DoubleDrift", drift_end);
        ui->AI_Level_num_txt = Label("LevelDrift", drift_end);
        ui->checkpointLose_Screen = Panel("LoseCP", canvas);
        ui->driftLose_Screen = Panel("LoseDrift", canvas);
        ui->freeRoamLose_Screen_CP = Panel("LoseFRCP", canvas);
        ui->freeRoamLose_Screen_Drift = Panel("LoseFRDrift", canvas);
        ui->CP_Level_num_failed_txt = Label("CPFailedLevel", canvas);
        ui->AI_Level_num_failed_txt = Label("AIFailedLevel", canvas);
        ui->continueRewarded_CP = Panel("ContinueCP", canvas);
        GameObject* fr_button = Panel("ContinueCPFR", canvas);
        ui->continueRewarded_CP_FR = &fr_button->AddComponent<engine::ui::Button>();
        // No field of ui refers to this label; it can be reached only as the button's child.
        Label("ContinueLabel", fr_button);
        ui->speedTrapCompletePrompt = Panel("SpeedTrapDone", canvas);
        ui->SpeedTrapFailedPrompt = Panel("SpeedTrapFailed", canvas);
        // Full screens start hidden, so one seen later was opened by the game code. Panels left
        // out of the list, such as the next buttons and speed trap prompts, are not hidden here.
        for (GameObject* p : {ui->raceStartPrompt.get(), ui->countDownScreen.get(),
                              ui->raceEndPrompt_Checkpoint.get(), ui->raceEndPrompt_Parkour.get(),
                              ui->raceEndPrompt_FreeRoam.get(), ui->raceEndPrompt_Drift.get(),
                              ui->checkpointLose_Screen.get(), ui->freeRoamLose_Screen_CP.get(),
                              ui->freeRoamLose_Screen_Drift.get(), ui->driftLose_Screen.get()})
            p->SetActive(false);
        // The mode groups go through the HUD's own calls, which have to follow the filling of the
        // group lists above.
        ui->ShowCheckpointUI(false);
        ui->ShowParkourUI(false);
        ui->ShowDriftUI(false);
    }

    Bike BuildBike(const std::string& name, Vec3 at) {
        Bike b;
        // The first bike creates the shared parent; the second finds it by name and joins it.
        GameObject* all = world.Find("All Bikes");
        if (!all)
            all = &world.CreateObject("All Bikes");
        b.root = &world.CreateObject(name, all);
        b.root->transform().SetLocalPosition(at);
        b.control = &b.root->AddComponent<vehicle::BikeControl>();
        b.body = &b.root->AddComponent<engine::Rigidbody>();
        b.body->mass = 200;
        // These bikes have no wheels to hold them up, so physics is kept from tipping them over.
        b.body->constraints = engine::kFreezeRotation;
        b.air = &b.root->AddComponent<hud::In_Air_Controls>();
        // As the riding scene: the air-time component times flights and leaves them unshaped.
        b.air->groundDrag = b.air->inAirDrag = b.air->downForce = 0;
        b.collider = &world.CreateObject("Collider", b.root);
        b.collider->layer = 8;  // out of the ground check's mask
        b.collider->AddComponent<engine::BoxCollider>().size = {0.6f, 1.2f, 2.0f};
        b.cr = &b.collider->AddComponent<races::Checkpoint_Resetter>();
        // Tells the race manager that it sits on a child, so a reset has to move the bike's root.
        // The recovery tests cover the other case, with the manager on the bike object itself.
        b.cr->seperateCollider = true;
        b.cr->myBC = b.control;
        b.cr->theIAC = b.air;
        b.cr->theGMR = gmr;
        // Layer 0 only, which leaves out the bike's own collider on layer 8; otherwise the check
        // could take the bike itself for ground.
        b.cr->collideLayers = engine::MaskOf(0);
        b.cr->groundCheckPos = {0, 0.65f, 0};
        b.cr->groundCheckScale = {0.3f, 0.1f, 0.5f};
        b.control->theCR = b.cr;
        return b;
    }

    // One start position per level, 50 m apart along x; one level has a course; the AI race level
    // has a numbered course object.
    void BuildLevels(int course_level, int checkpoints, bool finish) {
        GameObject* root = &world.CreateObject("StartPositions");
        for (int i = 0; i < races::kLevelCount; ++i) {
            GameObject& start = world.CreateObject("Start_" + std::to_string(i), root);
            // Level 0 is at x 50, level 11 at x 600. The 6 m triggers leave 44 m between
            // neighbours, and the first begins at x 47, clear of the bikes at the origin. More
            // than 39 levels would reach the edge of the ground at x 2000.
            start.transform().SetLocalPosition({50.0f * (i + 1), 0, 0});
            // A yaw of 90 degrees faces +X, along the row of starts.
            start.transform().SetLocalRotation(engine::Quat::Euler(0, 90, 0));
            GameObject& trigger = world.CreateObject("StartTrigger", &start);
            auto& box = trigger.AddComponent<engine::BoxCollider>();
            box.is_trigger = true;
            box.size = {6, 4, 6};
            auto& cp = trigger.AddComponent<races::Checkpoint>();
            cp.use = races::uses::RaceStart;
            // Any level that is neither parkour nor an AI race becomes a checkpoint race.
            cp.race = races::ModeOfLevel(i) == races::gameModes::parkour
                          ? races::RaceType::ParkourRace
                      : races::ModeOfLevel(i) == races::gameModes::AIRace
                          ? races::RaceType::AIRace
                          : races::RaceType::CheckpointRace;
            cp.index = i;
            cp.raceName = "Race " + std::to_string(i);
            cp.raceCompletionTime = 90;
            cp.time2Stars = 70.6f;
            cp.time3Stars = 50.4f;
            // Every level gets a course object, though only course_level gets points in it. Low
            // levels have negative numbers in the name: level 0 is "Race_-24".
            GameObject& course_obj = world.CreateObject("Race_" + std::to_string(i - 24), root);
            cp.raceObj = &course_obj;
            if (i == course_level) {
                for (int c = 0; c < checkpoints; ++c) {
                    GameObject& point = world.CreateObject("CP" + std::to_string(c), &course_obj);
                    // The course lies at x -200, running along z from 40 in 40 m steps (to 320
                    // with 8 points), so it is well away from every start trigger.
                    point.transform().SetLocalPosition({-200.0f, 0, 40.0f * (c + 1)});
                    auto& pbox = point.AddComponent<engine::BoxCollider>();
                    pbox.is_trigger = true;
                    pbox.size = {6, 4, 2};
                    auto& pcp = point.AddComponent<races::Checkpoint>();
                    // With 8 points and finish set, c = 7 becomes the RaceEnd and the seven before
                    // it stay plain checkpoints. The finish is still listed in allCheckpoints.
                    pcp.use = finish && c + 1 == checkpoints ? races::uses::RaceEnd
                                                             : races::uses::Checkpoint;
                    pcp.race = cp.race;
                    pcp.raceObj = &course_obj;
                    cp.allCheckpoints.push_back(&point);
                    course.push_back(&point);
                }
            }
            starts.push_back(&start);
            start_checkpoints.push_back(&cp);
        }
    }
};

// A level with a course started as the level select starts it, its reward record 1000 / 400 /
// 200, past its countdown.
struct StartedLevel {
    // The level in options must be a valid record index. Building the scene runs no frame, so the
    // new amounts are in place before the first one.
    explicit StartedLevel(const SceneOptions& options) : scene(options) {
        auto& record = scene.rewards->allRewards[options.level];
        record.completionReward = 1000;
        record.secondaryReward = 400;
        record.tertiaryReward = 200;
        scene.Run(3.5f);  // the countdown
    }
    races::Checkpoint_Resetter& cr() { return scene.cr(); }
    GameObject& bike() { return *scene.current().root; }
    // Onto `point` and a moment there.
    void RideThrough(GameObject* point) {
        // The 0.6 m lift sets the collider box on the ground at the point, inside its trigger. The
        // following 0.05 s gives three frames for the contact to be noticed.
        bike().transform().SetPosition(point->transform().position() + Vec3{0, 0.6f, 0});
        scene.Run(0.05f);
    }
    // Needs a scene built with economy set; otherwise wallet is null.
    int32_t Coins() const { return scene.wallet->money(); }
    RaceScene scene;
};

}  // namespace race_test
