#pragma once
// Game modes, race codes and the numbering of the 35 levels.

#include <cstdint>
#include <string>
#include <string_view>

namespace races {

/// The same numbers are used wherever a mode is held as a plain integer.
enum class gameModes : int32_t { freeRoam = 0, checkpoint = 1, parkour = 2, AIRace = 3 };

/// What a Checkpoint trigger does.
enum class uses : int32_t { RaceStart = 0, Checkpoint = 1, RaceEnd = 2 };

/// Which kind of race a checkpoint belongs to.
enum class RaceType : int32_t { CheckpointRace = 0, ParkourRace = 1, DriftRace = 2, AIRace = 3 };

/// The race manager's own race-type code (not RaceType).
namespace race_code {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kParkour = 1;
inline constexpr uint8_t kCheckpoint = 2;
inline constexpr uint8_t kAIRace = 3;
}  // namespace race_code

/// Race-type code offered by a start checkpoint of this kind (drift starts run as AI races).
uint8_t RaceCodeFor(RaceType type);

inline constexpr int kLevelCount = 35;
inline constexpr int kFirstParkourLevel = 0;
inline constexpr int kFirstCheckpointLevel = 10;
inline constexpr int kFirstAIRaceLevel = 25;

/// Mode of a global level number 0 … 34; free ride outside that range.
gameModes ModeOfLevel(int level);
/// The number the player sees: n + 1, n − 9 or n − 24; 0 outside 0 … 34.
int ShownLevelNumber(int level);
/// The shown number with at least two digits, as in "LEVEL" + text.
std::string ShownLevelText(int level);
/// "LEVEL01" … as the result and failure prompts show it.
std::string LevelLabel(int level);
/// "LVL.01" … as the pause menu shows it.
std::string PauseLevelLabel(int level);
/// Stored key of a level's best time: "ppf_Time_01" … "ppf_Time_35".
std::string BestTimeKey(int level);
/// AI race record picked by a course object's name: the number after its first five characters,
/// minus 1 ("Race_3" gives 2); −1 when the name carries no number there.
int RaceRecordIndex(std::string_view course_name);
/// First level of each mode is always open.
bool IsFirstLevelOfMode(int level);

}  // namespace races
