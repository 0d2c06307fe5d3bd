#pragma once
// Every name the game keeps in the key-value store, with its type and how its value is encoded:
// the save format. Components take their key names from here (the configured ones as the
// values their scene builder sets), so the garage and the riding scene use the same name for the
// same bike. An absent entry reads 0, 0.0f or "", and that means the same as a stored zero.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace economy {

/// Bikes in garage order; bike 0 is always owned, bikes 1 … 4 have a character in the lock string.
inline constexpr int kGarageBikeCount = 5;
inline constexpr int kLevelCount = 35;

namespace keys {
// Fixed names.
inline constexpr std::string_view kMoney = "ppf_Money";
inline constexpr std::string_view kFirstTime = "ppf_First_Time";
inline constexpr std::string_view kLastBike = "PPF_LastBike";
inline constexpr std::string_view kAllBikes = "ppf_allBikes";
inline constexpr std::string_view kModeComplete = "ModeComplete";
inline constexpr std::string_view kShowRateusOnGarage = "ShowRateusOnGarage";
inline constexpr std::string_view kPauseRateUs = "PauseRateUs";
inline constexpr std::string_view kRatingDone = "ratingdone";
inline constexpr std::string_view kRateStar = "ratestar";
inline constexpr std::string_view kTutorial = "ppf_Tut";
inline constexpr std::string_view kSplashAds = "Splashads";
/// Best time of global level n (0 … 34): "ppf_Time_01" … "ppf_Time_35".
std::string BestTime(int level);

// Configured names: the values the scene builders give the components' key fields.
inline constexpr std::string_view kBikesUnlocked = "ppf_Bikes_Unlocked";
inline constexpr std::string_view kSoundVolume = "ppf_SoundVolume";
inline constexpr std::string_view kMusicVolume = "ppf_MusicVolume";
inline constexpr std::string_view kSpeedUnit = "ppf_SpeedUnit";
inline constexpr std::string_view kGraphics = "ppf_Graphics";
/// Per garage bike 0 … 4: packed upgrade levels (see Upgrades), suspension steps 0 … 10, camber,
/// the decals of five places (see DecalKind), rim index and rim colour (see RimColorText).
std::string BikeUpgrades(int bike);
std::string BikeSuspension(int bike);
std::string BikeCamber(int bike);
std::string BikeDecalsBonnet(int bike);
std::string BikeDecalsRoof(int bike);
std::string BikeDecalsTrunk(int bike);
std::string BikeDecalsSP(int bike);
std::string BikeRim(int bike);
std::string BikeRimColor(int bike);
/// Target speed (km/h) of speed trap n, counted from 0.
std::string SpeedTrap(int trap);
}  // namespace keys

enum class StoredType { kInt, kFloat, kString };

struct StoredKey {
    std::string name;
    StoredType type = StoredType::kInt;
};

/// The whole table: the fixed keys, the best times, the settings, every garage bike's keys and
/// `speed_traps` speed traps. No two share a name.
std::vector<StoredKey> AllStoredKeys(int speed_traps);

/// Upgrade levels 0 … 4 of one bike, stored as nitro × 1000 + engine × 100 + tyres × 10 + brakes.
struct Upgrades {
    int nitro = 0;
    int engine = 0;
    int tyres = 0;
    int brakes = 0;

    int32_t Pack() const;
    /// Each digit of a stored value; a value outside 0 … 9999 keeps only its last four digits.
    static Upgrades Unpack(int32_t value);
    constexpr bool operator==(const Upgrades&) const = default;
};

/// A rim colour as stored: "#" and six upper-case hex digits, red, green, blue; no alpha.
std::string RimColorText(engine::Color color);
/// The colour of such a text (alpha 1); nullopt for anything else.
std::optional<engine::Color> ParseRimColor(std::string_view text);

/// What a stored decal value puts at its place: nothing (0), still decal 1 … 100, or animated
/// decal value − 101 (101 and above).
struct DecalKind {
    bool animated = false;
    /// The still decal 1 … 100, the animated decal from 0, or 0 for none.
    int number = 0;
    static DecalKind Of(int32_t value);
};

}  // namespace economy
