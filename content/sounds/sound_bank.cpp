#include "content/sounds/sound_bank.h"

#include <algorithm>

#include "content/sounds/recipes.h"

namespace content {

namespace {

struct Entry {
    std::string_view name;
    recipes::Clip (*make)();
    bool loop;
};

constexpr Entry kEntries[] = {
    {sounds::kEngineIdle, recipes::EngineIdle, true},
    {sounds::kEngineLow, recipes::EngineLow, true},
    {sounds::kEngineHigh, recipes::EngineHigh, true},
    {sounds::kEngineStart, recipes::EngineStart, false},
    {sounds::kNitro, recipes::NitroHiss, true},
    {sounds::kGearChange, recipes::GearChange, false},
    {sounds::kCrash, recipes::CrashImpact, false},
    {sounds::kSkid, recipes::TyreSkid, true},
    {sounds::kRollTarmac, recipes::RollTarmac, true},
    {sounds::kRollDirt, recipes::RollDirt, true},
    {sounds::kCheckpoint, recipes::CheckpointChime, false},
    {sounds::kStar, recipes::StarChime, false},
    {sounds::kCoin, recipes::CoinReward, false},
    {sounds::kUiClick, recipes::UiClick, false},
    {sounds::kMusicGarage, recipes::MusicGarage, true},
    {sounds::kMusicRace, recipes::MusicRace, true},
};

const Entry* Find(std::string_view name) {
    for (const Entry& e : kEntries)
        if (e.name == name)
            return &e;
    return nullptr;
}

}  // namespace

const std::vector<std::string>& SoundBank::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Entry& e : kEntries) out.emplace_back(e.name);
        return out;
    }();
    return names;
}

bool SoundBank::IsLoop(std::string_view name) {
    const Entry* e = Find(name);
    return e && e->loop;
}

std::shared_ptr<const engine::AudioClip> SoundBank::Get(std::string_view name) {
    const Entry* e = Find(name);
    if (!e)
        return nullptr;
    auto& slot = cache_[std::string(name)];
    if (!slot)
        slot = e->make();
    return slot;
}

void SoundBank::GenerateAll() {
    for (const Entry& e : kEntries) Get(e.name);
}

SoundBank& SoundBank::Shared() {
    static SoundBank bank;
    return bank;
}

}  // namespace content
