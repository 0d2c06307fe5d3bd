// Best times in the store and the level locks worked out from them.
#include "races/best_times.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/log.h"
#include "engine/memory_store.h"
#include "engine/world.h"

namespace {

using races::Best_Times;

// Holds a world with an in-memory store and, after Start(), the component under test.
// Best_Times::instance is static, so the constructor clears it to keep one test's component out of
// the next. The store is provided before the component exists, so a test can write times first and
// have them read at start.
struct TimesRig {
    TimesRig() {
        Best_Times::instance.reset();
        store = &world.Provide<engine::KeyValueStore>(std::make_unique<engine::MemoryStore>());
    }
    Best_Times& Start() {
        times = &world.CreateObject("Best_Times").AddComponent<Best_Times>();
        // Runs the frame in which the component starts; times written to the store before Start()
        // are in its tables afterwards.
        world.Frame(0.02f);
        return *times;
    }
    // The open levels.
    std::set<int> Open() const {
        std::set<int> open;
        for (size_t i = 0; i < times->allLocked.size(); ++i)
            if (!times->allLocked[i])
                open.insert(static_cast<int>(i));
        return open;
    }

    engine::World world;
    engine::KeyValueStore* store = nullptr;
    Best_Times* times = nullptr;
};

TEST(BestTimes, AFreshStoreOpensTheFirstLevelOfEachMode) {
    TimesRig rig;
    Best_Times& t = rig.Start();
    ASSERT_EQ(t.allPPfs.size(), 35u);
    EXPECT_EQ(t.allPPfs.front(), "ppf_Time_01");
    EXPECT_EQ(t.allPPfs.back(), "ppf_Time_35");
    EXPECT_EQ(t.allTimes, std::vector<float>(35, 0.0f));
    // The modes begin at levels 0, 10 and 25, so these are open with nothing finished.
    EXPECT_EQ(rig.Open(), (std::set<int>{0, 10, 25}));
}

TEST(BestTimes, AFinishedLevelOpensTheNextOfItsMode) {
    struct Case {
        int level;
        std::set<int> open;
    } cases[] = {
        {3, {0, 3, 4, 10, 25}},  // level 3 itself stays open
        {9, {0, 9, 10, 25}},     // the last parkour level opens nothing new
        {7, {0, 7, 8, 10, 25}},  // levels 1 … 6 stay locked
        {34, {0, 10, 25, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TimesRig rig;
        Best_Times& t = rig.Start();
        // Writes the store and the table and reworks the locks at once; no frame is run before the
        // checks.
        t.SetTimeForLevel(c.level, 95.2f);
        EXPECT_EQ(rig.store->GetFloat(t.allPPfs[static_cast<size_t>(c.level)]), 95.2f);
        EXPECT_EQ(t.allTimes[static_cast<size_t>(c.level)], 95.2f);
        EXPECT_EQ(rig.Open(), c.open);
    }
}

TEST(BestTimes, StoredTimesAreReadAtStartAndClearedTogether) {
    TimesRig rig;
    rig.store->SetFloat("ppf_Time_04", 95.2f);
    rig.store->SetFloat("ppf_Time_12", 61.5f);
    Best_Times& t = rig.Start();
    // Keys count from 1 and the table from 0: ppf_Time_04 is index 3, which opens 3 and 4, and
    // ppf_Time_12 is index 11, which opens 11 and 12.
    EXPECT_EQ(t.allTimes[3], 95.2f);
    EXPECT_EQ(rig.Open(), (std::set<int>{0, 3, 4, 10, 11, 12, 25}));
    engine::LogCapture log;
    t.ClearAllTimeData();
    EXPECT_TRUE(log.Contains("Cleared timing data for all levels!"));
    EXPECT_EQ(rig.store->GetFloat("ppf_Time_04"), 0.0f);
    EXPECT_EQ(rig.Open(), (std::set<int>{0, 10, 25}));
}

TEST(BestTimes, ALevelOutsideTheTableIsRefused) {
    TimesRig rig;
    Best_Times& t = rig.Start();
    engine::LogCapture log;
    t.SetTimeForLevel(35, 10);
    t.SetTimeForLevel(-1, 10);
    // One error for each call: 35 is one past the last index, 34.
    EXPECT_EQ(log.errors(), 2);
    EXPECT_EQ(rig.Open(), (std::set<int>{0, 10, 25}));
}

TEST(BestTimes, ALaterStoreRemovesItself) {
    TimesRig rig;
    Best_Times& first = rig.Start();
    engine::Ref<Best_Times> second;
    {
        engine::World::BuildBatch batch(rig.world);
        second = rig.world.CreateObject("Best_Times").AddComponent<Best_Times>();
    }
    rig.world.Frame(0.02f);
    // The reference turns empty once the later component is gone, while the instance still names
    // the first.
    EXPECT_FALSE(second);
    EXPECT_EQ(Best_Times::instance.get(), &first);
}

}  // namespace
