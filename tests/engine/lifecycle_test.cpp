// Component hooks: order, hidden objects, enable/disable, destruction and build batches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

// Null outside a running test. The fixture declares log after world, so log is destroyed first;
// with g_log already cleared in TearDown, a hook that runs while world is being torn down records
// nothing instead of writing into a dead vector.
std::vector<std::string>* g_log = nullptr;

struct Recorder : Cloneable<Recorder> {
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    std::string tag;
    int setting = 0;
    // Stays -1 until Awake copies setting, which tells "never awoken" apart from "awoken with the
    // default 0".
    int setting_at_awake = -1;
    void Awake() override {
        setting_at_awake = setting;
        Note("Awake");
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* what) {
        if (g_log)
            g_log->push_back(tag + ":" + what);
    }
};

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    // Hands over the lines gathered so far and leaves log empty, so each expectation covers only
    // what happened since the previous Take. Calls that ignore the result are there to drop setup
    // lines.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    World world;
    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(Lifecycle, HooksRunInOrder) {
    // Equal to the frame length used below, so one Frame(0.02f) holds exactly one fixed step.
    world.time().fixed_delta = 0.02f;
    auto& o = world.CreateObject("a");
    o.AddComponent<Recorder>();
    // No frame has run yet: Awake and OnEnable come from AddComponent itself, while Start waits
    // for the first frame and precedes even FixedUpdate there.
    EXPECT_EQ(Take(), (Lines{"r:Awake", "r:OnEnable"}));
    world.Frame(0.02f);
    EXPECT_EQ(Take(), (Lines{"r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
    world.Frame(0.01f);  // not enough for a physics step
    EXPECT_EQ(Take(), (Lines{"r:Update", "r:LateUpdate"}));
}

TEST_F(Lifecycle, HiddenObjectsGetNoCallsAndShowingEnablesAgain) {
    auto& parent = world.CreateObject("parent");
    auto& child = world.CreateObject("child", &parent);
    child.AddComponent<Recorder>();
    world.Frame(0.02f);
    Take();
    parent.SetActive(false);
    EXPECT_FALSE(child.active_in_hierarchy());
    // Hiding the parent changes only what the child inherits. Its own flag stays true, which is
    // why showing the parent is enough to bring the child back.
    EXPECT_TRUE(child.active_self());
    EXPECT_EQ(Take(), (Lines{"r:OnDisable"}));
    world.Frame(0.02f);
    EXPECT_EQ(Take(), Lines{});
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"r:OnEnable"}));
    world.Frame(0.02f);
    EXPECT_EQ(Take(), (Lines{"r:FixedUpdate", "r:Update", "r:LateUpdate"}));  // Start only once
}

TEST_F(Lifecycle, ComponentOnHiddenObjectWaitsForShowToAwakeAndStart) {
    auto& o = world.CreateObject("a");
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>();
    world.Frame(0.02f);
    EXPECT_EQ(Take(), Lines{});
    // Disabling before the object is shown separates the two conditions: Awake needs only an
    // active object, while OnEnable and Start also need an enabled component.
    r.SetEnabled(false);
    o.SetActive(true);
    EXPECT_EQ(Take(), (Lines{"r:Awake"}));
    world.Frame(0.02f);
    EXPECT_EQ(Take(), Lines{});  // disabled: no Start, no Update
    r.SetEnabled(true);
    world.Frame(0.02f);
    EXPECT_EQ(Take(),
              (Lines{"r:OnEnable", "r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToEndOfFrameAndRefsReadEmpty) {
    struct Killer : Cloneable<Killer> {
        // Reads as empty once the victim is gone, so Update in the second frame skips Destroy
        // instead of dereferencing a freed object.
        Ref<GameObject> victim;
        void Update() override {
            if (victim)
                world().Destroy(*victim);
        }
    };
    auto& victim = world.CreateObject("victim");
    auto& r = victim.AddComponent<Recorder>();
    Ref<Recorder> ref = &r;
    Ref<GameObject> obj_ref = &victim;
    auto& killer = world.CreateObject("killer").AddComponent<Killer>();
    killer.victim = &victim;
    world.Frame(0.02f);
    // Still updated this frame, then disabled and destroyed at its end.
    auto lines = Take();
    // An ASSERT, because with fewer than two lines the index size() - 2 below would wrap around
    // and read out of bounds.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "r:OnDisable");
    EXPECT_EQ(lines.back(), "r:OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj_ref);
    EXPECT_EQ(ref.get(), nullptr);
    world.Frame(0.02f);
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(Lifecycle, DestroyImmediateFromAHookWaitsLikeDestroyAndSaysSo) {
    // The victim's own hook asks for its end; freeing it there would pull the object from under
    // the running call.
    struct SelfDestroyer : Cloneable<SelfDestroyer> {
        int hook = 0;  // 0 FixedUpdate, 1 Update, 2 LateUpdate
        // Points at a local of the test, since the component is already freed when the result is
        // checked.
        bool* alive_after_call = nullptr;
        void Act(int which) {
            if (which != hook)
                return;
            // Taken before the call: a Ref empties when its object goes, so reading it afterwards
            // shows whether the object outlived DestroyImmediate inside the hook.
            Ref<GameObject> self = &game_object();
            world().DestroyImmediate(game_object());
            *alive_after_call = static_cast<bool>(self);
        }
        void FixedUpdate() override { Act(0); }
        void Update() override { Act(1); }
        void LateUpdate() override { Act(2); }
    };
    // Each hook gets a fresh World and LogCapture, so the count of exactly one error belongs to
    // that hook alone. The fixed step matches the frame length, otherwise hook 0 might never run.
    for (int hook : {0, 1, 2}) {
        SCOPED_TRACE(hook);
        World w;
        w.time().fixed_delta = 0.02f;
        auto& o = w.CreateObject("victim");
        auto& s = o.AddComponent<SelfDestroyer>();
        bool alive_after_call = false;
        s.hook = hook;
        s.alive_after_call = &alive_after_call;
        Ref<GameObject> ref = &o;
        LogCapture log;
        w.Frame(0.02f);
        EXPECT_TRUE(alive_after_call);
        EXPECT_FALSE(ref);  // gone once the frame ends
        EXPECT_EQ(log.errors(), 1);
        EXPECT_TRUE(log.Contains("DestroyImmediate of \"victim\""));
    }
    // Outside a frame it still destroys at once, silently.
    World w;
    auto& o = w.CreateObject("victim");
    Ref<GameObject> ref = &o;
    LogCapture log;
    w.DestroyImmediate(o);
    EXPECT_FALSE(ref);
    EXPECT_EQ(log.errors(), 0);
}

TEST_F(Lifecycle, BuildBatchLetsFieldsBeSetBeforeAwake) {
    Recorder* r;
    {
        // The batch holds back Awake and OnEnable until its destructor runs at the closing brace.
        // The inner scope is therefore essential: 7 is written while the component is still
        // asleep, and Awake then copies it into setting_at_awake.
        World::BuildBatch batch(world);
        r = &world.CreateObject("a").AddComponent<Recorder>();
        r->setting = 7;
        EXPECT_EQ(Take(), Lines{});
    }
    EXPECT_EQ(r->setting_at_awake, 7);
    EXPECT_EQ(Take(), (Lines{"r:Awake", "r:OnEnable"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Cloneable<Spawner> {
        // Without this flag the spawner would add another Recorder in the second frame and its
        // lines would mix with those of the first.
        bool done = false;
        void Update() override {
            if (done)
                return;
            done = true;
            game_object().AddComponent<Recorder>("late");
        }
    };
    world.CreateObject("a").AddComponent<Spawner>();
    world.Frame(0.02f);
    // Awake and OnEnable run inside the AddComponent call, but the newcomer gets no Start and not
    // even the LateUpdate of the frame it was added in. Its whole loop begins one frame later.
    EXPECT_EQ(Take(), (Lines{"late:Awake", "late:OnEnable"}));
    world.Frame(0.02f);
    EXPECT_EQ(Take(), (Lines{"late:Start", "late:FixedUpdate", "late:Update", "late:LateUpdate"}));
}

TEST_F(Lifecycle, DestroyingAParentDestroysChildrenAndDetaches) {
    auto& root = world.CreateObject("root");
    auto& parent = world.CreateObject("parent", &root);
    auto& child = world.CreateObject("child", &parent);
    child.AddComponent<Recorder>("child");
    Ref<GameObject> child_ref = &child;
    Take();
    world.Destroy(parent);  // outside a frame: at once
    EXPECT_FALSE(child_ref);
    // The root survives, so it must no longer list the destroyed parent among its children.
    EXPECT_EQ(root.transform().child_count(), 0);
    EXPECT_EQ(Take(), (Lines{"child:OnDisable", "child:OnDestroy"}));
}

// Looked-up components follow the list: added ones are found, destroyed ones stop being found
// as soon as they are marked, before they leave.
TEST_F(Lifecycle, GetComponentFollowsAddsAndDestroys) {
    // Looked up once before one exists and again after adding it, so a remembered miss would show
    // up as a failure.
    struct Other : Cloneable<Other> {};
    auto& o = world.CreateObject("o");
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    auto& first = o.AddComponent<Recorder>("first");
    EXPECT_EQ(o.GetComponent<Recorder>(), &first);
    // A lookup by base class matches every component, so it returns the first one in the list.
    EXPECT_EQ(o.GetComponent<Component>(), &first);
    EXPECT_EQ(o.GetComponent<Other>(), nullptr);
    auto& second = o.AddComponent<Recorder>("second");
    auto& other = o.AddComponent<Other>();
    EXPECT_EQ(o.GetComponent<Other>(), &other);
    EXPECT_EQ(o.GetComponent<Recorder>(), &first);
    struct Destroyer : Cloneable<Destroyer> {
        // A plain pointer, unlike a Ref, so only one frame may run: a second Update would pass a
        // dangling victim to Destroy.
        Recorder* victim = nullptr;
        Recorder* after = nullptr;
        void Update() override {
            world().Destroy(*victim);  // waits for the end of the frame
            after = game_object().GetComponent<Recorder>();
        }
    };
    auto& destroyer = o.AddComponent<Destroyer>();
    destroyer.victim = &first;
    world.Frame(0.02f);
    // The first Recorder was still in memory when Update searched, yet being marked was enough for
    // the search to pass over it and give the second.
    EXPECT_EQ(destroyer.after, &second);
    EXPECT_EQ(o.GetComponent<Recorder>(), &second);
    world.Destroy(second);
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
    // With both Recorders gone, the earliest remaining component is other, ahead of the destroyer
    // added after it.
    EXPECT_EQ(o.GetComponent<Component>(), &other);
}

// The object list keeps creation order through a destruction, and hooks of the dying tree can
// still search the world while its slots are empty.
TEST_F(Lifecycle, DestroyingATreeKeepsTheOthersInOrder) {
    struct Watch : Cloneable<Watch> {
        bool* seen = nullptr;
        void OnDestroy() override {
            *seen = world().Find("before") && world().Find("after") && !world().Find("child");
        }
    };
    auto names = [&] {
        Lines out;
        for (auto& o : world.objects()) out.push_back(o->name);
        return out;
    };
    world.CreateObject("before");
    auto& doomed = world.CreateObject("doomed");
    // The inner call runs first, so the creation order is before, doomed, middle, child, after,
    // watcher. Dying objects lie on both sides of "after", which makes closing the gaps without
    // reordering a real test.
    world.CreateObject("child", &world.CreateObject("middle", &doomed));
    world.CreateObject("after");
    bool seen = false;
    world.CreateObject("watcher", &doomed).AddComponent<Watch>().seen = &seen;
    world.Destroy(doomed);
    EXPECT_TRUE(seen);
    EXPECT_EQ(names(), (Lines{"before", "after"}));
    world.CreateObject("later");
    world.Destroy(*world.Find("before"));
    EXPECT_EQ(names(), (Lines{"after", "later"}));
}

// A wide parent's children go first to last; one child destroyed alone leaves its siblings in
// their order.
TEST_F(Lifecycle, ChildrenOfADyingParentGoFirstToLast) {
    auto& parent = world.CreateObject("parent");
    parent.AddComponent<Recorder>("parent");
    std::vector<GameObject*> kids;
    for (const char* tag : {"a", "b", "c", "d", "e"}) {
        kids.push_back(&world.CreateObject(tag, &parent));
        kids.back()->AddComponent<Recorder>(tag);
    }
    Take();
    world.Destroy(*kids[2]);
    EXPECT_EQ(parent.transform().children(),
              (std::vector<GameObject*>{kids[0], kids[1], kids[3], kids[4]}));
    Take();
    world.Destroy(parent);
    // Only the OnDestroy lines are kept, cut down to their tag: "a:OnDestroy" becomes "a". The
    // parent comes last, after all its remaining children.
    Lines destroyed;
    for (const std::string& line : Take())
        if (line.ends_with(":OnDestroy"))
            destroyed.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(destroyed, (Lines{"a", "b", "d", "e", "parent"}));
    EXPECT_TRUE(world.objects().empty());
}

// The live list of a type keeps the order components went live in, through hiding, showing,
// disabling and destroying, and holds only live ones.
TEST_F(Lifecycle, LiveOfTypeKeepsGoingLiveOrder) {
    // Reads the list afresh at each call. The cast holds because the list asked for contains
    // Recorders only.
    auto live = [&] {
        Lines out;
        for (Component* c : world.LiveOfType<Recorder>())
            out.push_back(static_cast<Recorder*>(c)->tag);
        return out;
    };
    std::vector<GameObject*> o;
    for (const char* tag : {"a", "b", "c", "d", "e"}) {
        o.push_back(&world.CreateObject(tag));
        o.back()->AddComponent<Recorder>(tag);
    }
    world.Frame(0.02f);
    EXPECT_EQ(live(), (Lines{"a", "b", "c", "d", "e"}));
    o[1]->SetActive(false);
    o[3]->GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_EQ(live(), (Lines{"a", "c", "e"}));
    o[1]->SetActive(true);
    // Coming back counts as going live anew, so b joins at the end instead of regaining its old
    // place.
    EXPECT_EQ(live(), (Lines{"a", "c", "e", "b"}));
    // Many leaving at once, then one coming back before the list is read.
    for (int i : {0, 2, 4}) o[i]->SetActive(false);
    // From a, c, e, b the three hidden ones leave b; enabling d gives b, d; showing c again gives
    // b, d, c. A removal put off until the list is read must not drop c or restore its old
    // position.
    o[3]->GetComponent<Recorder>()->SetEnabled(true);
    o[2]->SetActive(true);
    EXPECT_EQ(live(), (Lines{"b", "d", "c"}));
    world.Destroy(*o[1]);
    world.Frame(0.02f);
    EXPECT_EQ(live(), (Lines{"d", "c"}));
}

}  // namespace

namespace {

// Types without frame hooks stay out of the frame loop, yet still hear app pause and focus.
TEST(LifecycleHooks, AppPauseReachesComponentsWithoutFrameHooks) {
    struct Listener : engine::Cloneable<Listener> {
        int pauses = 0;
        void OnApplicationPause(bool) override { ++pauses; }
    };
    engine::World world;
    auto& listener = world.CreateObject("l").AddComponent<Listener>();
    world.Frame(0.02f);
    world.SetAppPaused(true);
    world.SetAppPaused(false);
    // The hook runs for both pausing and resuming, hence two calls.
    EXPECT_EQ(listener.pauses, 2);
}

}  // namespace
