#pragma once
// Every sound the game plays, made from code (we ship no recordings). Each clip is made on first
// request and kept. A loading bank (the game's) makes them all at once on worker threads instead,
// saving them in a cache folder for the next start, and hands out clips that are still pending
// until the main thread fills them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"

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
    /// Stamped on cached clips. Raise it whenever a recipe or the synth changes what it makes,
    /// or players keep hearing the clips an older build saved.
    static constexpr std::uint32_t kGeneratorVersion = 1;

    SoundBank();
    /// Waits for a clip being saved (milliseconds), not for clips being made: workers still
    /// making one finish on their own, or end with the process, and save nothing more.
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    /// Every clip name, in a fixed order.
    static const std::vector<std::string>& Names();
    /// Whether the clip is made to loop (engine layers, noises, music).
    static bool IsLoop(std::string_view name);
    /// The named clip, kept for the bank's life; null for an unknown name. Made now, unless the
    /// bank is loading: then it may be pending (not ready) until a Deliver fills it.
    std::shared_ptr<const engine::AudioClip> Get(std::string_view name);
    /// Makes every clip now (waiting for the workers when loading), so none is made mid-ride.
    void GenerateAll();
    /// Starts making every clip on worker threads. A clip saved in `cache_folder` (created when
    /// missing) by an earlier run of the same generator version is read instead of made, and a
    /// clip made is saved there; an empty or unwritable folder only means nothing is saved.
    /// Once per bank, before the first Get. When nothing is `heard` (silent audio), the music
    /// loops, most of the samples by far and never asked whether they play, are not loaded:
    /// they stay pending.
    void StartLoading(const std::string& cache_folder, bool heard = true);
    /// Main thread, once a frame while loading: fills the clips the workers have finished and
    /// logs a line when the last one is in. True once every clip is ready.
    bool Deliver();
    /// The bank the whole app shares; lives until exit.
    static SoundBank& Shared();

private:
    struct Loading;
    void Take(bool wait);
    std::unordered_map<std::string, std::shared_ptr<const engine::AudioClip>> cache_;
    /// Clips handed out before their samples were in; filled by Deliver.
    std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> pending_;
    std::shared_ptr<Loading> loading_;
    size_t delivered_ = 0;
};

}  // namespace content
