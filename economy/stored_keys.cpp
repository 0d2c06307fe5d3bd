/*
 * Builds the store's key names and converts packed upgrades, rim colours and decal values between
 * their stored and usable forms. The small helpers at the top fix the spelling of the names, and
 * AllStoredKeys calls the same name functions as the components do, so the table cannot drift from
 * them. Changing a format here makes values already saved unreadable or gives them another
 * meaning.
 */
#include "economy/stored_keys.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace economy {
namespace {

// Pads one digit with a zero: 7 gives "07", 35 stays "35", and 100 keeps its three digits.
std::string TwoDigits(int n) {
    return (n >= 0 && n <= 9 ? "0" : "") + std::to_string(n);
}

// The bike index goes in unshifted, from 0: bike 2 with "Rim" gives "ppf_Bike2_Rim". Levels and
// speed traps are numbered from 1 in their names instead.
std::string PerBike(int bike, std::string_view what) {
    return "ppf_Bike" + std::to_string(bike) + "_" + std::string(what);
}

// Tests for NaN and infinity first, because clamp would let NaN through to the rounding; both
// become 0. Halves round up: 0.5 gives 127.5 and so 128.
int HexByte(float channel) {
    const float c = std::isfinite(channel) ? std::clamp(channel, 0.0f, 1.0f) : 0.0f;
    return static_cast<int>(std::lround(c * 255.0f));
}

}  // namespace

namespace keys {
std::string BestTime(int level) {
    return "ppf_Time_" + TwoDigits(level + 1);
}
std::string BikeUpgrades(int bike) {
    return PerBike(bike, "Upgrades");
}
std::string BikeSuspension(int bike) {
    return PerBike(bike, "Suspension");
}
std::string BikeCamber(int bike) {
    return PerBike(bike, "Camber");
}
std::string BikeDecalsBonnet(int bike) {
    return PerBike(bike, "DecalsBonnet");
}
std::string BikeDecalsRoof(int bike) {
    return PerBike(bike, "DecalsRoof");
}
std::string BikeDecalsTrunk(int bike) {
    return PerBike(bike, "DecalsTrunk");
}
std::string BikeDecalsSP(int bike) {
    return PerBike(bike, "DecalsSP");
}
std::string BikeRim(int bike) {
    return PerBike(bike, "Rim");
}
std::string BikeRimColor(int bike) {
    return PerBike(bike, "RimColor");
}
std::string SpeedTrap(int trap) {
    return "ppf_SpeedTrap_" + TwoDigits(trap + 1);
}
}  // namespace keys

// Holds 96 entries plus the speed traps: 13 integers, 35 best times, 3 further settings and 9 for
// each of 5 bikes. A zero or negative trap count adds nothing.
std::vector<StoredKey> AllStoredKeys(int speed_traps) {
    using T = StoredType;
    std::vector<StoredKey> all;
    for (std::string_view name :
         {keys::kMoney, keys::kFirstTime, keys::kLastBike, keys::kAllBikes, keys::kModeComplete,
          keys::kShowRateusOnGarage, keys::kPauseRateUs, keys::kRatingDone, keys::kRateStar,
          keys::kTutorial, keys::kSplashAds, keys::kSpeedUnit, keys::kGraphics})
        all.push_back({std::string(name), T::kInt});
    for (int level = 0; level < kLevelCount; ++level)
        all.push_back({keys::BestTime(level), T::kFloat});
    all.push_back({std::string(keys::kBikesUnlocked), T::kString});
    all.push_back({std::string(keys::kSoundVolume), T::kFloat});
    all.push_back({std::string(keys::kMusicVolume), T::kFloat});
    for (int bike = 0; bike < kGarageBikeCount; ++bike) {
        // These are the name functions themselves, called once per bike; they share the integer
        // type, so the text-valued rim colour is added separately.
        for (auto key :
             {keys::BikeUpgrades, keys::BikeSuspension, keys::BikeCamber, keys::BikeDecalsBonnet,
              keys::BikeDecalsRoof, keys::BikeDecalsTrunk, keys::BikeDecalsSP, keys::BikeRim})
            all.push_back({key(bike), T::kInt});
        all.push_back({keys::BikeRimColor(bike), T::kString});
    }
    for (int trap = 0; trap < speed_traps; ++trap)
        all.push_back({keys::SpeedTrap(trap), T::kFloat});
    return all;
}

// Nitro 2, engine 0, tyres 4, brakes 1 gives 2041. A level must stay a single digit: brakes 10
// would carry into the tyres.
int32_t Upgrades::Pack() const {
    return nitro * 1000 + engine * 100 + tyres * 10 + brakes;
}

Upgrades Upgrades::Unpack(int32_t value) {
    // Only the digits: a negative (damaged) value reads like its magnitude.
    const int64_t v = value < 0 ? -static_cast<int64_t>(value) : value;
    // Braces fill the fields in declaration order, nitro first, so reordering the struct would
    // swap levels. -2041 reads as 2, 0, 4, 1.
    return {static_cast<int>(v / 1000 % 10), static_cast<int>(v / 100 % 10),
            static_cast<int>(v / 10 % 10), static_cast<int>(v % 10)};
}

std::string RimColorText(engine::Color color) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "#";
    for (float channel : {color.r, color.g, color.b}) {
        const int byte = HexByte(channel);
        // High half first: byte 200 is 12 x 16 + 8, written "C8".
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

std::optional<engine::Color> ParseRimColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    std::array<float, 3> rgb{};
    for (int i = 0; i < 3; ++i) {
        std::string_view digits = text.substr(1 + 2 * i, 2);
        unsigned byte = 0;
        // Reads hex digits of either case and stops at the first other character. The end check
        // below therefore rejects a pair such as "4G", of which only the 4 is read.
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + 2, byte, 16);
        if (ec != std::errc() || end != digits.data() + 2)
            return std::nullopt;
        rgb[i] = byte / 255.0f;
    }
    return engine::Color{rgb[0], rgb[1], rgb[2], 1};
}

DecalKind DecalKind::Of(int32_t value) {
    if (value <= 0)
        return {};
    if (value <= 100)
        return {false, value};
    // Animated decals count from 0: stored 101 is number 0, and 105 is number 4.
    return {true, value - 101};
}

}  // namespace economy
