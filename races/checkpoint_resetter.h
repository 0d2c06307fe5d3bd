#pragma once
// The race manager, one per bike (the rider's and the opponent's): which race is offered or
// running, the race clock, checkpoint progress, where a reset puts the bike, and the result.
// It sits on an object below the bike object that carries the bike's drive controller.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/layers.h"
#include "engine/scene/routine.h"

namespace engine {
class GameObject;
class WheelCollider;
}  // namespace engine
namespace engine::ui {
class Text;
}
namespace vehicle {
class BikeControl;
}
namespace hud {
class Selected_Car_UI;
class GetRewards;
class In_Air_Controls;
class DataCollector;
}  // namespace hud
namespace cameras {
class Zelnor_Camera;
class FinishCamera;
}  // namespace cameras
namespace services {
class Sound_Manager;
}

namespace races {

class World_Objects_Manager;
class GameManagerForRace;
class speedTrap;

class Checkpoint_Resetter : public engine::Cloneable<Checkpoint_Resetter> {
public:
    using Panel = engine::Ref<engine::GameObject>;
    using Label = engine::Ref<engine::ui::Text>;
    using Course = std::vector<engine::Ref<engine::GameObject>>;

    /// Height (local) below which a bike has fallen off the world.
    static constexpr float kFallHeight = -248;
    /// An offer goes through only below this bike speed.
    static constexpr float kOfferSpeed = 20;
    /// Scaled seconds from a finish to its result.
    static constexpr float kResultDelay = 0.4f;
    /// Seconds of time limit a continue gives.
    static constexpr float kContinueTime = 10;
    /// Scaled seconds a put-back keeps the bike kinematic.
    static constexpr float kPutBackFreeze = 0.25f;
    /// Spots of road the bike rode over that a put-back may fall back on, newest kept.
    static constexpr size_t kTrailLength = 8;
    /// Metres between two kept spots.
    static constexpr float kTrailSpacing = 4;
    /// this_tag of the AI opponent's manager.
    static constexpr std::string_view kOpponentTag = "AIRacer";

    // --- Links ---
    /// Editor: the bike this manager serves; its height is watched every frame.
    engine::Ref<vehicle::BikeControl> myBC;
    /// The drive controller on the nearest ancestor, found at creation; empty if none.
    engine::Ref<vehicle::BikeControl> parentBike;
    /// The other bike of an AI race; empty outside one.
    engine::Ref<vehicle::BikeControl> AIRacer;
    /// Editor: "Player" on the rider's bikes, "AIRacer" on the opponent.
    std::string this_tag = "Player";
    /// Editor: the manager sits on its own collider below the bike; resets move parentBike.
    bool seperateCollider = false;
    /// Editor: the level manager that owns the start positions and turns a level into a race.
    engine::Ref<World_Objects_Manager> theWOM;
    /// The HUD controller, the reward table on its object and the race camera rig, found in the
    /// scene at start when empty.
    engine::Ref<hud::Selected_Car_UI> theSCUI;
    engine::Ref<hud::GetRewards> theGR;
    engine::Ref<cameras::Zelnor_Camera> theMC;
    /// Editor: the camera that shows the bike at a race's end; empty when the bike has none.
    engine::Ref<cameras::FinishCamera> finishCamera;
    /// Editor: the AI race set-up.
    engine::Ref<GameManagerForRace> theGMR;
    /// Editor: the bike's air-time component.
    engine::Ref<hud::In_Air_Controls> theIAC;
    /// The scene's sound manager and the race statistics' single instance, taken when empty.
    engine::Ref<services::Sound_Manager> theSM;
    engine::Ref<hud::DataCollector> theDC;
    /// The speed trap last entered; empty before one.
    engine::Ref<speedTrap> ST;

    // --- Race state ---
    /// Race-type code: 0 none, 1 parkour, 2 checkpoint race, 3 AI race.
    uint8_t raceType = 0;
    /// Inside a race, from acceptance until it ends or is left.
    bool playerInRace = false;
    /// The race clock runs.
    bool startRecordingTime = false;
    /// Elapsed race time, seconds.
    float raceTimer = 0;
    /// Rider's race time when the opponent finished, seconds.
    float raceTimer1 = 0;
    /// Rider's race time at his own finish, seconds.
    float reachTime = 0;
    /// Time left in a checkpoint race, seconds.
    float timeToComplete = 0;
    /// The time limit at acceptance, seconds; a retry restores it.
    float initTTC = 0;
    /// Star thresholds, seconds.
    float val2Stars = 0;
    float val3Stars = 0;
    int32_t checkpointsCollected = 0;
    /// The checkpoint to reach next; empty when the course has none left.
    engine::Ref<engine::GameObject> checkpointToCollect;
    /// Checkpoints of the offered or running race; empty when none.
    Course allCPs;
    /// Start position and Euler angles (degrees) of the offered race.
    engine::Vec3 tempPos;
    engine::Vec3 tempRot;
    /// Course object of the offered race.
    engine::Ref<engine::GameObject> tempRaceObj;
    /// Course whose offer the rider turned down, until the bike leaves that start; it is not
    /// offered again meanwhile. Empty otherwise.
    engine::Ref<engine::GameObject> declinedRaceObj;
    /// Where a reset puts the bike.
    engine::Vec3 lastPosition;
    engine::Vec3 lastEulers;
    /// Completion reward announced by the offer.
    int32_t lastReward = 0;
    /// Global level number of the offered or started race (its reward record).
    int32_t raceLevel = 0;
    /// What the last accepted race did; `ran` is false before one.
    struct RaceRecord {
        enum class State { running, won, lost };
        bool ran = false;
        /// Race-type code at acceptance.
        uint8_t code = 0;
        int32_t level = 0;
        State state = State::running;
        /// Race clock, seconds: running, then the finishing time or the time of the loss.
        float time = 0;
        int32_t stars = 0;
        /// Coins this race paid into the wallet.
        int32_t coins = 0;
        /// The level's best time at acceptance and now; empty when none is stored.
        std::optional<float> best_time_before;
        std::optional<float> best_time_after;
    };
    RaceRecord lastRace;
    int32_t totalReward = 0;
    /// 0 … 3.
    int32_t starsScored = 0;
    bool gameAlreadyLost = false;
    bool usedExtraLife = false;
    /// The result's total was doubled; a result pays its double once.
    bool rewardDoubled = false;
    float driftModeCurrentDrift = 0;
    /// Editor: drift score a checkpoint-race finish needs; at 0 the drift never fails a finish.
    int32_t driftScoreToBeat = 0;
    /// Least distance to checkpointToCollect since it was set.
    float minDist = 1000;
    /// Ground check result, refreshed every physics step.
    bool colliding = false;
    /// The countdown started by the last acceptance; stale once it ended.
    engine::RoutineHandle retryCor;
    /// Physics step length at start, seconds; every restore of normal speed sets it back.
    float initFDT = 0.02f;

    // --- Ground check and guide arrow (editor) ---
    bool useHelper = false;
    engine::Ref<engine::GameObject> helper;
    engine::LayerMask collideLayers = engine::kAllLayers;
    /// Offset subtracted from the manager's position, metres.
    engine::Vec3 groundCheckPos;
    /// Half extents, metres.
    engine::Vec3 groundCheckScale{0.5f, 0.5f, 0.5f};
    /// Editor: the layers the wheels ride on (within collideLayers); a put-back stands the bike
    /// on them, and whatever else of collideLayers is fixed in the world must leave it room.
    engine::LayerMask roadLayers = engine::kAllLayers;

    // --- HUD references, filled from the HUD while empty ---
    Panel raceStartPrompt;
    Label raceStartHeading;
    Label raceStartRewardAmt;
    Panel raceEndPrompt_FreeRoam;
    Label freeRoamRewardTxt;
    Panel raceEndPrompt_Parkour;
    Panel raceEndPrompt_Checkpoint;
    Panel raceEndPrompt_Drift;
    Panel race_LosePrompt_CP;
    Panel race_Lose_FR_CP;
    Panel race_Lose_FR_Drift;
    Panel raceNextBTN_Checkpoint;
    Panel raceNextBTN_Parkour;
    Panel raceNextBTN_DriftMode;
    Panel speedTrapCompletePrompt;
    Panel SpeedTrapFailedPrompt;
    Label checkpointsCollectedTxt;
    Label checkpositionTxt;
    Label raceTimerTxt;
    Panel race_LosePrompt_Drift;
    Panel wrongSideObj;

    // --- Operations ---
    /// Fills every empty HUD reference (and theDC, theSM) from the scene.
    void FindReferences();
    /// "01m 15s": minutes and seconds with at least two digits each.
    static std::string GetTimeFromFloat(float time);

    /// Offers a checkpoint race (time limit `time`, star thresholds in seconds).
    void GiveCheckpointRaceStartPrompt(engine::Vec3 pos, engine::Vec3 rot,
                                       engine::GameObject* raceOb, std::string_view heading,
                                       const Course& cps, float time, int index, float star2Time,
                                       float star3Time);
    /// Offers a parkour run.
    void GiveParkourRaceStartPrompt(engine::Vec3 pos, engine::Vec3 rot, engine::GameObject* raceOb,
                                    std::string_view heading, const Course& cps, int index,
                                    float time2Stars, float time3Stars);
    /// Offers a drift or AI race; the targets are whole numbers.
    void GiveDriftRaceStartPrompt(engine::Vec3 pos, engine::Vec3 rot, engine::GameObject* raceOb,
                                  std::string_view heading, const Course& cps, float time,
                                  int index, int star2Target, int star3Target);
    /// Accepts the offered race: places the bike and starts the countdown.
    void ConfirmRaceStart();
    void RejectRaceStart();
    /// Takes the start prompt away (animated, hidden 0.55 s later).
    void RemoveRacePrompt();
    /// Back to the first checkpoint of the course.
    void ResetAllCPs();
    /// Counts a checkpoint and shows the next one.
    void CheckpointRace_CollectCheckpoint();
    /// True once every checkpoint of the course has been collected.
    bool AreWeOnLastCheckpoint() const;
    /// The checkpoint race is lost: the world freezes and the lose screen shows.
    void GiveCPLosePrompt();
    /// The course is done with: no checkpoints left.
    void CheckpointRace_RaceEnd();
    /// The finish of a checkpoint (or drift) race: the clock stops and the result follows.
    void GiveRaceCompletePrompt_Checkpoint();
    /// The one continue of a lost checkpoint race, after a rewarded advert: 10 s more.
    void Continue_CP_Mode();

    // --- Parkour ---
    /// Counts a parkour checkpoint and plays the checkpoint sound.
    void Parkour_CollectCheckpoint();
    /// After a rewarded advert: puts the bike on the first checkpoint not yet counted, turned
    /// as that checkpoint is. Does nothing while the race clock is stopped.
    void SkipCPForParkour();
    /// The finish of a parkour run: slow motion at a tenth, the clock stops and the result
    /// follows 4 s of real time later. A run already finished is not finished again.
    void GiveRaceCompletePrompt_Parkour();
    /// Speed (the drive controller's) below which a bike standing in a parkour finish ends
    /// its run.
    static constexpr float kParkourStopSpeed = 10;

    // --- Results ---
    /// The result `f` scaled seconds after a finish: the mode's result screen, or in free ride
    /// the reward prompt.
    engine::Routine Waited_RaceWin(float f);
    /// Fills the checkpoint result screen, stores the best time and pays the wallet.
    void ConfigureCPData();
    /// The result's stars one by one, in real time.
    engine::Routine GiveStars_CP();
    /// Fills the parkour result screen, stores the best time and pays the wallet.
    void ConfigureParkourData();
    engine::Routine GiveStars_Parkour();
    /// Fills the AI race result screen, stores the best time and pays the wallet.
    void ConfigureAIRaceData();
    /// The AI race result's stars one by one, in real time.
    engine::Routine GiveStars_AIRace();
    /// Pays the result's total once more after a rewarded advert.
    void Double_Rewarded_Ad();
    /// Back to the garage, or in free ride to riding with every start shown.
    void OKCompletedRace();
    /// The following level of the same mode.
    void NextRace();
    /// Whether global level `level` has a following level of its own mode with a start position.
    bool HasNextLevel(int level) const;

    // --- AI race ---
    /// The rider reached route marker progress `player_path_index`: the checkpoint of that
    /// index is the next one.
    void AIRaceCheckPointCollected(int player_path_index);
    /// This manager's bike entered the AI race's finish: the rider's race is decided, the
    /// opponent's finishing time kept. True when it was the rider's finish.
    bool AIRaceFinishReached();
    /// The rider reached the finish: won, or lost when the opponent was there first.
    void GiveRaceCompletePrompt_AiRace();
    /// The AI race is lost: the world freezes and the lose screen shows.
    void GiveAIRaceLosePrompt();
    /// The rider's place, 1 or 2, as the place label shows it.
    int AIRacePlace() const;

    // --- After a race ---
    /// Result and lose screens go, the clock is cleared and the world runs at normal speed.
    void StartOfNewRace();
    /// The same race again from its start, with a new countdown.
    void RetryCompletedRace();
    /// Ends the race where the bike stands; in free ride every start shows again.
    void LeaveCurrentRace();

    // --- Recovery and game speed ---
    /// Stands the bike, at rest and upright, on the road at its reset point (in a race) or
    /// where it is; where that is no road, on the last road it rode over, or its start.
    void PutVehicleOnLastCheckpoint();
    /// Outside a race, stands the bike on the road it rode over nearest to `pos` (Euler angles
    /// in degrees); in a race, on its reset point.
    void PutVehicleOnFixedPosition(engine::Vec3 pos, engine::Vec3 euler);
    /// After `f` scaled seconds, makes `parent`'s rigid body physical again, in neutral gear.
    engine::Routine TurnRBsBackToNormalAfter(float f, engine::Ref<engine::GameObject> parent);
    /// Time scale 1 and the physics step of the start.
    void ResetTime();

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
    bool CallOperation(std::string_view name) override;
    /// A copied bike (the AI opponent) gets a manager of its own bike.
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "Checkpoint_Resetter"; }

private:
    engine::Routine StartRaceCountdown();
    engine::Routine StartRaceCountdownRace();
    // The countdown of every race start: the go comes 3.3 s in, and an AI race begins with it.
    engine::Routine Countdown(bool begin_match);
    engine::Routine WaitedRemoveRacePrompt(float delay);
    // The parts of accepting a race.
    void CancelCountdown();
    // The offer and any earlier result leave the screen.
    void HideRaceScreens();
    void BeginCheckpointRace();
    void BeginParkourRace();
    // Every checkpoint of the parkour course counts again, as on a fresh showing: a retry
    // shows the course that is already shown.
    void RearmParkourCheckpoints();
    void BeginAIRace();
    // A new lastRace for the race just accepted.
    void RecordRaceStart();
    // The stored best time of `level`; empty when none is stored or there is no store.
    static std::optional<float> StoredBestTime(int level);
    // The labels and buttons of one mode's result screen; any may be empty.
    struct ResultScreen {
        Label time, best, completion, no_reset, bonus, level, total, doubled;
        Panel claim;
    };
    // What the third reward of a result pays for.
    enum class ThirdBonus { kNoNitro, kAirTime };
    // The result's time, best time, rewards, payment and stars, shared by the modes, for
    // global level `level`; the stars are left to the caller's routine.
    void ConfigureResult(const ResultScreen& screen, int level, ThirdBonus third);
    // The star routine of every result screen, with real-time waits.
    engine::Routine StarsOneByOne(Panel star1, Panel star2, Panel star3);
    // Pays `coins` into the wallet, when there is one, and counts them for this race.
    void Pay(int32_t coins);
    // The AI race's opponent goes: it lets go of its bike and is removed.
    void RemoveOpponent();
    // A race won: the clock stops, the sounds dim, the race camera goes and the result follows.
    void EndRaceWon();
    // A race lost: the world freezes and the sounds dim; the lose screen is then the caller's.
    void BeginLoss();
    // After the lose screen: the race panels go and the air timer comes back.
    void EndLoss();
    bool OfferAllowed() const;
    // Shows the start prompt for a race of `kind` and keeps what accepting it needs; false
    // when no offer may be made now. Without a time limit the last one stays.
    bool OfferRace(uint8_t kind, engine::Vec3 pos, engine::Vec3 rot, engine::GameObject* raceOb,
                   std::string_view heading, const Course& cps, int index, float star2, float star3,
                   std::optional<float> time_limit);
    void ShowCheckpointCount();
    // Every frame of a running AI race: wrong-way warning, drift score and place.
    void AIRaceStep();
    // The AI race's set-up and the rider's route tracker stop with the race.
    void StopAIRace();
    void TimeLimitStep();
    void GuideArrowStep();
    void GroundCheck();
    void PutBikeBack(bool use_given, engine::Vec3 pos, engine::Vec3 euler);
    static void ReleaseBike(engine::GameObject& bike);

    // A spot the bike stood on with its wheels on the road, and its heading there (degrees).
    struct RoadSpot {
        engine::Vec3 point;
        float yaw = 0;
    };
    // The object a put-back moves: the bike, or this manager's own object.
    engine::GameObject* MovedObject() const;
    void TrailStep();
    // The heading to put the bike back with at its own spot: the way it last rode, when near.
    float HeadingAt(engine::Vec3 p, float own_yaw) const;
    // Where the moved object's root stands, wheels on the road under `spot`, with room around
    // it; false when there is no such road there.
    bool StandOnRoad(const RoadSpot& spot, engine::Vec3& root) const;
    // How high the bike's root stands over the road on its wheels; zero without wheels.
    float RideHeight(const engine::GameObject& bike) const;

    // The wheels found under `wheels_of_` at `wheels_version_` of the world's hierarchy: the
    // search of the whole bike and rider is only redone after the hierarchy changed.
    mutable const engine::GameObject* wheels_of_ = nullptr;
    mutable uint64_t wheels_version_ = 0;
    mutable std::vector<const engine::WheelCollider*> wheels_;

    // The bike held kinematic by a put-back until its release routine runs.
    engine::Ref<engine::GameObject> frozen_bike_;
    int freezes_ = 0;
    // Oldest first, at most kTrailLength.
    std::deque<RoadSpot> trail_;
    RoadSpot start_spot_;
    bool has_start_ = false;
};

}  // namespace races
