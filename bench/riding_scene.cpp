// The riding scene, headless: one 0.02 s step of everything (every component's per-frame and
// per-step work, the riders, the physics) against the same world written directly against
// Bullet: the scene's static colliders and triggers, and as many bikes, each a chassis and
// rider on two ray-cast wheels. Both ride the spawn street from a standstill and start over
// every five seconds, before the street's first corner, so the work stays on the road. Added
// bikes are the scene's other bikes and copies of them, three abreast in rows, each given the
// chosen bike's controls; bikes pass through each other on both sides.
// Targets: one bike at most 2x the bare world; each added bike at most 2x a bare bike.
//
// The AI race world: the first AI race as the level select starts it, the rider's bike under the
// autopilot and the race's opponent, both riding the course; with more riders, more opponents
// copied from the templates onto the same route (one rider: the race's opponent removed). Each
// run rides 12 s from the go and starts the race over; countdowns are not timed. Against it, the
// same world's shapes written directly against Bullet. Target: rider and opponent at most 2x the
// bare world with two bikes; the cost of each added rider the same at 2, 4 and 8 riders.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>

#include "ai/ai_movement.h"
#include "bench/support/reference_world.h"
#include "content/autopilot.h"
#include "content/bike_builder.h"
#include "content/scenes.h"
#include "engine/audio/audio_device.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/headless_renderer.h"
#include "engine/headless/silent_audio.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "races/car_selection.h"
#include "races/checkpoint_resetter.h"
#include "races/game_manager_for_race.h"
#include "races/inter_level_info.h"
#include "vehicle/bike_control.h"

namespace {

using namespace engine;

constexpr float kStep = 0.02f;
constexpr int kStepsPerRun = 250;  // five seconds: the spawn street ends at the first corner
constexpr int kWarmUp = 25;        // past the spawn's settling

// Where bike `i` starts: three abreast, rows one behind another.
Vec3 StartOf(int i, Vec3 first, Quat facing) {
    return first + facing * Vec3{3.0f * (i % 3), 0, -8.0f * (i / 3)};
}

struct RidingWorld {
    World world;
    std::vector<GameObject*> bikes;
    std::vector<vehicle::BikeControl*> controls;
    std::vector<Vec3> starts;
    Vec3 start_position;
    Quat start_rotation;

    explicit RidingWorld(int bike_count) {
        world.time().fixed_delta = kStep;
        world.Provide(ui::UiSystem::Create(world)).build_draw_lists = false;  // as headless runs do
        world.shows_pictures = false;
        world.Provide<PhysicsWorld>(CreateBulletPhysics(world));
        world.Provide(CreateSilentAudio(world));
        world.Provide(CreateHeadlessRenderer(world));
        content::RegisterScenes(world);
        world.LoadScene(content::kRidingScene);
        world.Frame(kStep);
        GameObject* chosen = nullptr;
        for (GameObject* o : world.FindAllWithTag("Player"))
            if (o->active_in_hierarchy() && o->GetComponent<vehicle::BikeControl>())
                chosen = o;
        if (!chosen)
            for (vehicle::BikeControl* c : AllControls())
                if (c->activeControl)
                    chosen = &c->game_object();
        bikes.push_back(chosen);
        controls.push_back(chosen->GetComponent<vehicle::BikeControl>());
        start_position = chosen->transform().position();
        start_rotation = chosen->transform().rotation();
        starts.push_back(start_position);
        // More bikes on the same inputs, passing through each other so each rides the same road.
        world.layers().SetCollides(content::kBikeLayer, content::kBikeLayer, false);
        // The scene's other bikes first (set up as the selection would), then new ones.
        std::vector<vehicle::BikeControl*> spare;
        for (vehicle::BikeControl* c : AllControls(true))
            if (&c->game_object() != chosen)
                spare.push_back(c);
        for (int i = 1; i < bike_count; ++i) {
            Vec3 at = StartOf(i, start_position, start_rotation);
            vehicle::BikeControl* control = nullptr;
            if (i - 1 < static_cast<int>(spare.size())) {
                control = spare[i - 1];
                control->game_object().SetActive(true);
            } else {
                // A copy of one of the scene's bikes, wired as the scene wired it.
                GameObject& copy = world.Instantiate(spare[i % spare.size()]->game_object(),
                                                     chosen->transform().parent());
                control = copy.GetComponent<vehicle::BikeControl>();
            }
            control->activeControl = true;
            bikes.push_back(&control->game_object());
            controls.push_back(control);
            starts.push_back(at);
        }
        Restart();
    }
    std::vector<vehicle::BikeControl*> AllControls(bool include_inactive = false) {
        std::set<GameObject*> roots;
        for (GameObject* o : world.FindAllWithTag("Untagged")) roots.insert(o->transform().root());
        std::vector<vehicle::BikeControl*> out;
        for (GameObject* r : roots)
            for (auto* c : r->GetComponentsInChildren<vehicle::BikeControl>(include_inactive))
                out.push_back(c);
        return out;
    }
    /// One step; the riding controls reach the chosen bike, the others copy what it was given.
    void Frame() {
        for (size_t i = 1; i < controls.size(); ++i) {
            controls[i]->accelFwd = controls[0]->accelFwd;
            controls[i]->accelBack = controls[0]->accelBack;
            controls[i]->steerAmount = controls[0]->steerAmount;
        }
        world.Frame(kStep);
    }
    void Restart() {
        world.input().SetControl("throttle", false);
        for (size_t i = 0; i < bikes.size(); ++i) {
            GameObject* b = bikes[i];
            b->transform().SetPositionAndRotation(starts[i], start_rotation);
            if (auto* rb = b->GetComponent<Rigidbody>()) {
                rb->SetVelocity({});
                rb->SetAngularVelocity({});
            }
        }
        for (int i = 0; i < kWarmUp; ++i) Frame();
        world.input().SetControl("throttle", true);
    }
};

constexpr int kAIRaceLevel = 34;
constexpr int kCountdownSteps = 170;  // 3.4 s: past the go
constexpr int kRaceSteps = 600;       // 12 s of racing, well short of the finish (≈ 45 s)

struct AIRaceWorld {
    World world;
    races::GameManagerForRace* gmr = nullptr;
    races::Checkpoint_Resetter* rider = nullptr;
    int riders = 1;
    std::vector<Ref<GameObject>> extras;
    Vec3 start_position;
    Quat start_rotation;

    explicit AIRaceWorld(int rider_count) : riders(rider_count) {
        world.time().fixed_delta = kStep;
        world.Provide(ui::UiSystem::Create(world)).build_draw_lists = false;
        world.shows_pictures = false;
        world.Provide<PhysicsWorld>(CreateBulletPhysics(world));
        world.Provide(CreateSilentAudio(world));
        world.Provide(CreateHeadlessRenderer(world));
        content::RegisterScenes(world);
        // The garage's choice and --autopilot, as the command line sets them up.
        GameObject& holder = world.CreateObject("InterLevelInfo");
        auto& info = holder.AddComponent<races::InterLevelInfo>();
        info.gameMode = races::gameModes::AIRace;
        info.levelChoice = kAIRaceLevel;
        GameObject& pilot = world.CreateObject("Autopilot");
        world.DontDestroyOnLoad(pilot);
        pilot.AddComponent<content::Autopilot>();
        world.LoadScene(content::kRidingScene);
        // The added opponents start where the race's does and ride through one another.
        world.layers().SetCollides(content::kBikeLayer, content::kBikeLayer, false);
        world.Frame(kStep);
        gmr = world.FindFirst<races::GameManagerForRace>(true);
        rider = world.FindFirst<races::Car_Selection>()->currentBikeCR.get();
        start_position = rider->parentBike->transform().position();
        start_rotation = rider->parentBike->transform().rotation();
        Restart(false);
    }
    // A new start of the race (a retry after the first), its opponents as many as asked, run
    // through the countdown.
    void Restart(bool retry) {
        for (auto& e : extras)
            if (e)
                world.Destroy(*e);
        extras.clear();
        if (retry)
            rider->RetryCompletedRace();
        if (riders == 1 && gmr->RaceOpponent) {
            world.Destroy(*gmr->RaceOpponent);
            rider->AIRacer.reset();
        }
        const engine::Ref<GameObject> opponent = gmr->RaceOpponent;
        for (int i = 2; i < riders; ++i) {
            gmr->AIBikeReset(i % static_cast<int>(gmr->opponents.size()), gmr->Race_Level);
            extras.push_back(gmr->RaceOpponent);
        }
        gmr->RaceOpponent = opponent;
        if (opponent)
            rider->AIRacer = opponent->GetComponent<vehicle::BikeControl>();
        for (int i = 0; i < kCountdownSteps; ++i) world.Frame(kStep);
        // The race lets its own opponent go; the added ones go with it.
        for (auto& e : extras) {
            auto* ai = e->GetComponent<ai::AI_Movement>();
            ai->startRacing = true;
            ai->ResetPosition();
            e->GetComponent<vehicle::BikeControl>()->isAIControlled = true;
        }
    }
};

// The static colliders and triggers of `world`, as the bare world takes them.
bullet::ReferenceScene BareSceneOf(World& world, int bike_count, Vec3 first, Quat facing) {
    bullet::ReferenceScene scene;
    std::set<GameObject*> roots;
    for (GameObject* o : world.FindAllWithTag("Untagged")) roots.insert(o->transform().root());
    for (GameObject* r : roots)
        for (Collider* c : r->GetComponentsInChildren<Collider>()) {
            if (!c->enabled() || c->attached_rigidbody())
                continue;
            const Transform& t = c->transform();
            Vec3 s = t.lossy_scale();
            Vec3 center = t.TransformPoint(c->center);
            if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
                if (!c->is_trigger)
                    scene.meshes.push_back({mesh->mesh.get(), t.position(), t.rotation(), s});
            } else if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                bullet::ReferenceBox b{center, Scale(box->size, s), t.rotation()};
                if (c->is_trigger)
                    scene.turned_triggers.push_back(b);
                else
                    scene.boxes.push_back(b);
            }
        }
    for (int i = 0; i < bike_count; ++i) scene.bikes.push_back(StartOf(i, first, facing));
    scene.bike_rotation = facing;
    scene.bikes_collide = false;
    return scene;
}

bullet::ReferenceScene BareSceneOf(RidingWorld& w, int bike_count) {
    return BareSceneOf(w.world, bike_count, w.start_position, w.start_rotation);
}

void BM_BareBullet(benchmark::State& state) {
    const int bikes = static_cast<int>(state.range(0));
    RidingWorld w(1);  // only for its shapes
    bullet::ReferenceWorld bare(BareSceneOf(w, bikes));
    int steps = 0;
    for (auto _ : state) {
        bare.Step(kStep, 2000);
        if (++steps % kStepsPerRun == 0) {
            state.PauseTiming();
            bare.ResetBikes();
            state.ResumeTiming();
        }
    }
    state.counters["bikes"] = bikes;
}

void BM_RidingScene(benchmark::State& state) {
    const int bikes = static_cast<int>(state.range(0));
    RidingWorld w(bikes);
    int steps = 0;
    for (auto _ : state) {
        w.Frame();
        if (++steps % kStepsPerRun == 0) {
            state.PauseTiming();
            w.Restart();
            state.ResumeTiming();
        }
    }
    state.counters["bikes"] = bikes;
    // Simulated seconds per wall second: one step of game time per iteration.
    state.counters["sim_s_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kStep, benchmark::Counter::kIsRate);
}

// The AI race world's shapes with as many bare bikes as riders, driven flat out.
void BM_BareAIRace(benchmark::State& state) {
    const int bikes = static_cast<int>(state.range(0));
    AIRaceWorld w(1);  // only for its shapes
    bullet::ReferenceWorld bare(BareSceneOf(w.world, bikes, w.start_position, w.start_rotation));
    int steps = 0;
    for (auto _ : state) {
        bare.Step(kStep, 2000);
        if (++steps % kRaceSteps == 0) {
            state.PauseTiming();
            bare.ResetBikes();
            state.ResumeTiming();
        }
    }
    state.counters["bikes"] = bikes;
}

void BM_AIRace(benchmark::State& state) {
    const int riders = static_cast<int>(state.range(0));
    AIRaceWorld w(riders);
    int steps = 0;
    for (auto _ : state) {
        w.world.Frame(kStep);
        if (++steps % kRaceSteps == 0) {
            state.PauseTiming();
            w.Restart(true);
            state.ResumeTiming();
        }
    }
    state.counters["riders"] = riders;
    state.counters["sim_s_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kStep, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_BareAIRace)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AIRace)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBullet)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RidingScene)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
