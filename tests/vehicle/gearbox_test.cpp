// Gear walk of the manual and automatic gearbox, and the delays after each change.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/world.h"
#include "vehicle/bike_control.h"

using namespace engine;
using vehicle::BikeControl;

namespace {

// Gear and neutral flag are compared together because index 0 alone is ambiguous: {0, false} is
// reverse and {0, true} is a manual box's neutral.
struct GearState {
    int gear;
    bool neutral;
    bool operator==(const GearState&) const = default;
};
// Lets failure messages and traces show a state as "(0, N)" or "(1, -)".
std::ostream& operator<<(std::ostream& os, const GearState& s) {
    return os << "(" << s.gear << (s.neutral ? ", N)" : ", -)");
}

// Presses keys at the start of the next frame, as a device would.
struct KeyFeed : Subsystem {
    explicit KeyFeed(World& w) : world(w) {}
    void BeginFrame() override {
        // Each queued change is applied once, and a key then keeps its state. A second press
        // therefore needs a release queued for an earlier frame.
        for (auto [key, down] : pending) world.input().SetKey(key, down);
        pending.clear();
    }
    World& world;
    std::vector<std::pair<Key, bool>> pending;
};

class Gearbox : public ::testing::Test {
protected:
    // The gearbox type is set while the batch is still open, so set-up already sees it; the
    // starting gear depends on it. Each call adds another bike to the same world, which keeps it
    // after the reference is returned.
    BikeControl& MakeBike(bool automatic) {
        World::BuildBatch batch(world);
        auto& o = world.CreateObject("bike");
        auto& b = o.AddComponent<BikeControl>();
        b.bikeSetting.automaticGear = automatic;
        return b;
    }
    // Each test gets a fresh fixture, so bikes and delays don't carry over from one test to
    // another.
    World world;
};

TEST_F(Gearbox, SetUpStartsManualInNeutralAndAutomaticInReverse) {
    // Two bikes are built here, one for each field; they agree because both are set up the same
    // way.
    EXPECT_EQ((GearState{MakeBike(false).currentGear, MakeBike(false).NeutralGear}),
              (GearState{0, true}));
    BikeControl& a = MakeBike(true);
    EXPECT_EQ((GearState{a.currentGear, a.NeutralGear}), (GearState{0, false}));
    EXPECT_EQ(a.controlMode, vehicle::ControlMode::touch);
}

TEST_F(Gearbox, WalkTable) {
    struct Case {
        bool automatic;
        GearState from;
        bool up;
        GearState to;
        bool accepted;  // a change was made (sound and delay)
    };
    // Index 0 is reverse and 5 the top of the default table. Acceptance is listed separately
    // because it can't be told from the states: manual {1, true} shifted down stays as it was, yet
    // still counts as a change and starts the delay.
    const Case cases[] = {
        // Manual: reverse ↔ neutral ↔ 1 ↔ 2 …
        {false, {0, false}, true, {0, true}, true},
        {false, {0, true}, true, {1, false}, true},
        {false, {1, false}, true, {2, false}, true},
        {false, {4, false}, true, {5, false}, true},
        {false, {5, false}, true, {5, false}, false},
        {false, {0, false}, false, {0, false}, false},
        {false, {0, true}, false, {0, false}, true},
        {false, {1, false}, false, {0, true}, true},
        {false, {1, true}, false, {1, true}, true},
        {false, {3, false}, false, {2, false}, true},
        // Automatic: straight up and down the table.
        {true, {0, false}, true, {1, false}, true},
        {true, {2, false}, true, {3, false}, true},
        {true, {5, false}, true, {5, false}, false},
        {true, {1, false}, false, {0, false}, true},
        {true, {3, false}, false, {2, false}, true},
        {true, {0, false}, false, {0, false}, false},
        // Neutral in an automatic box drops into reverse; the gear never leaves the table.
        {true, {0, true}, false, {0, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.automatic ? "auto " : "manual ") << c.from << (c.up ? " up" : " down"));
        // A new bike for each row starts with no delay running; reusing one would let an accepted
        // change block the next row.
        BikeControl& b = MakeBike(c.automatic);
        b.currentGear = c.from.gear;
        b.NeutralGear = c.from.neutral;
        if (c.up)
            b.ShiftUp();
        else
            b.ShiftDown();
        EXPECT_EQ((GearState{b.currentGear, b.NeutralGear}), c.to);
        EXPECT_GE(b.currentGear, 0);
        EXPECT_LT(b.currentGear, static_cast<int>(b.bikeSetting.gears.size()));
        // An accepted up-shift blocks for 2.5 s and a down-shift for 0.1 s, while a refused one
        // leaves both timers at their initial zero.
        EXPECT_FLOAT_EQ(b.shiftDelay, c.accepted ? (c.up ? 2.5f : 0.1f) : 0.0f);
        EXPECT_FLOAT_EQ(b.shiftTime, c.accepted ? (c.up ? 1.5f : 2.0f) : 0.0f);
    }
}

TEST_F(Gearbox, ChangesWaitForTheDelay) {
    BikeControl& b = MakeBike(false);
    world.Frame(0.02f);
    b.ShiftUp();  // neutral → 1, blocks for 2.5 s
    ASSERT_EQ(b.currentGear, 1);
    for (int i = 0; i < 120; ++i) world.Frame(0.02f);  // 2.4 s later
    // Both calls must be refused without renewing the delay: had they restarted it, the shift at
    // 2.6 s (130 frames of 0.02) would fail too.
    b.ShiftUp();
    b.ShiftDown();
    EXPECT_EQ(b.currentGear, 1);
    for (int i = 0; i < 10; ++i) world.Frame(0.02f);  // past 2.5 s
    b.ShiftUp();
    EXPECT_EQ(b.currentGear, 2);

    // Another 2.6 s, to outlast the delay left by the shift into second.
    for (int i = 0; i < 130; ++i) world.Frame(0.02f);
    b.ShiftDown();  // blocks for 0.1 s only
    ASSERT_EQ(b.currentGear, 1);
    // The first frame leaves 0.06 s of the 0.1 s delay, so the next call is refused; the 0.08 s
    // frame then brings the total to 0.12 s and the shift goes through.
    world.Frame(0.04f);
    b.ShiftDown();
    EXPECT_EQ(b.currentGear, 1);
    world.Frame(0.08f);
    b.ShiftDown();
    EXPECT_EQ((GearState{b.currentGear, b.NeutralGear}), (GearState{0, true}));
}

TEST_F(Gearbox, PageKeysShiftOnlyAManualBoxUnderRiderControl) {
    auto& keys = world.Provide(std::make_unique<KeyFeed>(world));
    BikeControl& manual = MakeBike(false);
    BikeControl& automatic = MakeBike(true);
    world.Frame(0.02f);
    keys.pending = {{Key::kPageUp, true}};
    world.Frame(0.02f);
    // A shift out of neutral would have given 1, so 0 shows that the key was ignored.
    EXPECT_EQ(manual.currentGear, 0);  // not under rider control yet
    manual.activeControl = automatic.activeControl = true;
    // The key is still down from before control was given, so it is released for a frame to make
    // the next one a new press.
    keys.pending = {{Key::kPageUp, false}};
    world.Frame(0.02f);
    keys.pending = {{Key::kPageUp, true}};
    world.Frame(0.02f);
    EXPECT_EQ((GearState{manual.currentGear, manual.NeutralGear}), (GearState{1, false}));
    EXPECT_EQ(automatic.currentGear, 0);
    // Comes only 0.02 s after the up-shift; an accepted down-shift would have put the manual box
    // back at index 0.
    keys.pending = {{Key::kPageUp, false}, {Key::kPageDown, true}};
    world.Frame(0.02f);
    EXPECT_EQ(manual.currentGear, 1);  // still inside the 2.5 s after the up-shift
}

}  // namespace
