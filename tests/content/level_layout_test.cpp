// The levels' courses and times: timed races growing harder within their mode, and the one rule
// from a measured ride to thresholds and limit.
#include "content/level_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "hud/get_rewards.h"
#include "races/game_modes.h"

namespace {

using content::LevelLayout;

// Turns of a course: where its heading changes between one street and the next.
int Turns(const LevelLayout& l) {
    int turns = 0;
    engine::Vec3 from = l.start, heading;
    for (const engine::Vec3& p : l.checkpoints) {
        const engine::Vec3 d = p - from;
        if (d.Length() < 1)
            continue;
        const engine::Vec3 dir = d / d.Length();
        if (heading.Length() > 0 && engine::Dot(dir, heading) < 0.9f)
            ++turns;
        heading = dir;
        from = p;
    }
    return turns;
}

}  // namespace

TEST(LevelLayouts, TimedRacesGrowLongerAndTurnMoreAndNeverMeetACrossingTwice) {
    const std::vector<LevelLayout> levels = content::BuildLevelLayouts({});
    ASSERT_EQ(levels.size(), 35u);
    for (const auto& [first, last] :
         {std::pair{races::kFirstCheckpointLevel, 24}, std::pair{races::kFirstAIRaceLevel, 34}}) {
        for (int level = first + 1; level <= last; ++level)
            EXPECT_GE(levels[level].checkpoints.size(), levels[level - 1].checkpoints.size())
                << level;
        EXPECT_GT(levels[last].checkpoints.size(), levels[first].checkpoints.size() + 6);
        EXPECT_GT(Turns(levels[last]), Turns(levels[first]) + 2);
        for (int level = first; level <= last; ++level) {
            const LevelLayout& l = levels[level];
            std::set<std::pair<long, long>> met;
            for (const engine::Vec3& p : l.checkpoints)
                EXPECT_TRUE(met.insert({std::lround(p.x), std::lround(p.z)}).second ||
                            (p.x == l.start.x && p.z == l.start.z))
                    << "level " << level << " meets (" << p.x << ", " << p.z << ") twice";
        }
    }
    // Each AI race's opponent a step harder than the last race's.
    for (int level = races::kFirstAIRaceLevel; level < races::kLevelCount; ++level)
        EXPECT_EQ(levels[level].opponent_skill, level - races::kFirstAIRaceLevel + 1);
}

TEST(LevelTimes, TheRuleFromAReferenceTime) {
    struct Case {
        int level;
        float reference;
        content::LevelTimes times;
    };
    const Case cases[] = {
        {0, 14.2f, {15, 18, 34}},    // parkour: 60 % and 10 s
        {10, 20.0f, {21, 25, 44}},   // first checkpoint race: the same; a whole second rounds up
        {24, 40.3f, {41, 51, 64}},   // last one: 30 % and 10 s
        {34, 45.75f, {46, 58, 84}},  // AI race: 60 % and 10 s
    };
    for (const Case& c : cases) {
        const content::LevelTimes t = content::TimesFromReference(c.level, c.reference);
        EXPECT_EQ(t.time3Stars, c.times.time3Stars) << c.level;
        EXPECT_EQ(t.time2Stars, c.times.time2Stars) << c.level;
        EXPECT_EQ(t.time_limit, c.times.time_limit) << c.level;
    }
}

// The game takes each level's times from its reward record; a record without measured times
// (a template's zeros) or no record leaves the estimate from the course's length.
TEST(LevelTimes, TheRewardTableGivesEachLevelItsTimes) {
    std::vector<LevelLayout> levels = content::BuildLevelLayouts({});
    const std::vector<LevelLayout> estimates = levels;
    std::vector<hud::RewardClass> table(12);
    table[10].timeFor3Stars = 30;
    table[10].timeFor2Stars = 38;
    content::ApplyLevelTimes(levels, table);
    EXPECT_EQ(levels[10].time3Stars, 30);
    EXPECT_EQ(levels[10].time2Stars, 38);
    EXPECT_EQ(levels[10].time_limit, content::TimeLimit(10, 30));
    for (int level : {11, 20}) {
        EXPECT_EQ(levels[level].time3Stars, estimates[level].time3Stars) << level;
        EXPECT_EQ(levels[level].time_limit, estimates[level].time_limit) << level;
        EXPECT_GT(levels[level].time_limit, 0) << level;
    }
}
