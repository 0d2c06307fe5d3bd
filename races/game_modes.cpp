/*
 * Derives everything about a level from its global number: ModeOfLevel splits the range at the
 * first-level constants, and the shown number and the labels build on that split. Race codes and
 * record indices are looked up separately, from a race type and a course name.
 */
#include "races/game_modes.h"

#include <charconv>

#include "economy/stored_keys.h"

namespace races {
namespace {
// Pads a single digit only: 7 becomes "07", 12 stays "12", and a negative number gets no zero.
std::string TwoDigits(int n) {
    return (n >= 0 && n <= 9 ? "0" : "") + std::to_string(n);
}
}  // namespace

uint8_t RaceCodeFor(RaceType type) {
    switch (type) {
        case RaceType::CheckpointRace:
            return race_code::kCheckpoint;
        case RaceType::ParkourRace:
            return race_code::kParkour;
        case RaceType::DriftRace:
        case RaceType::AIRace:
            return race_code::kAIRace;
    }
    // Reached when an integer outside the enumerators was cast to RaceType.
    return race_code::kNone;
}

gameModes ModeOfLevel(int level) {
    if (level < 0 || level >= kLevelCount)
        return gameModes::freeRoam;
    if (level < kFirstCheckpointLevel)
        return gameModes::parkour;
    if (level < kFirstAIRaceLevel)
        return gameModes::checkpoint;
    return gameModes::AIRace;
}

// The offsets 9 and 24 are each mode's first level minus 1, so levels 10 and 25 both show as 1.
// They must move together with kFirstCheckpointLevel and kFirstAIRaceLevel.
int ShownLevelNumber(int level) {
    switch (ModeOfLevel(level)) {
        case gameModes::parkour:
            return level + 1;
        case gameModes::checkpoint:
            return level - 9;
        case gameModes::AIRace:
            return level - 24;
        default:
            return 0;
    }
}

std::string ShownLevelText(int level) {
    return TwoDigits(ShownLevelNumber(level));
}
std::string LevelLabel(int level) {
    return "LEVEL" + ShownLevelText(level);
}
std::string PauseLevelLabel(int level) {
    return "LVL." + ShownLevelText(level);
}
std::string BestTimeKey(int level) {
    return economy::keys::BestTime(level);
}

int RaceRecordIndex(std::string_view course_name) {
    if (course_name.size() <= 5)
        return -1;
    std::string_view digits = course_name.substr(5);
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The digits must run to the end of the name: "Race_3b" is refused. "Race_0" also ends up as
    // −1.
    if (ec != std::errc() || end != digits.data() + digits.size())
        return -1;
    return n - 1;
}

bool IsFirstLevelOfMode(int level) {
    return level == kFirstParkourLevel || level == kFirstCheckpointLevel ||
           level == kFirstAIRaceLevel;
}

}  // namespace races
