#pragma once
// Every sound the game plays, made from code (we ship no recordings). Each clip is generated on
// first request and kept; GenerateAll makes them all at start-up.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio_clip.h"

namespace content {

/// Clip names, for scene builders.
namespace sounds {
inline constexpr std::string_view kEngineIdle = "engine_idle";
inline constexpr std::string_view kEngineLow = "engine_low";
inline constexpr std::string_view kEngineHigh = "engine_high";
inline constexpr std::string_view kEngineStart = "engine_start";
inline constexpr std::string_view kNitro = "nitro";
inline constexpr std::string_view kGearChange = "gear_change";
inline constexpr std::string_view kCrash = "crash";
inline constexpr std::string_view kSkid = "skid";
inline constexpr std::string_view kRollTarmac = "roll_tarmac";
inline constexpr std::string_view kRollDirt = "roll_dirt";
inline constexpr std::string_view kCheckpoint = "checkpoint";
inline constexpr std::string_view kStar = "star";
inline constexpr std::string_view kCoin = "coin";
inline constexpr std::string_view kUiClick = "ui_click";
inline constexpr std::string_view kMusicGarage = "music_garage";
inline constexpr std::string_view kMusicRace = "music_race";
}  // namespace sounds

class SoundBank {
public:
    /// Every clip name, in a fixed order.
    static const std::vector<std::string>& Names();
    /// Whether the clip is made to loop (engine layers, noises, music).
    static bool IsLoop(std::string_view name);
    /// The named clip, made on first request and kept; null for an unknown name.
    std::shared_ptr<const engine::AudioClip> Get(std::string_view name);
    /// Makes every clip now, so none is made mid-ride.
    void GenerateAll();
    /// The bank the whole app shares; lives until exit.
    static SoundBank& Shared();

private:
    std::unordered_map<std::string, std::shared_ptr<const engine::AudioClip>> cache_;
};

}  // namespace content
