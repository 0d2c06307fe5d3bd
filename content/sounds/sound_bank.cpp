#include "content/sounds/sound_bank.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "content/sounds/clip_cache.h"
#include "content/sounds/recipes.h"
#include "engine/core/log.h"

namespace content {

namespace {

struct Entry {
    std::string_view name;
    recipes::Clip (*make)();
    bool loop;
    bool music = false;
};

// Loading takes them in this order: the bike's sounds first, the long music loops last.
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
    {sounds::kMusicGarage, recipes::MusicGarage, true, true},
    {sounds::kMusicRace, recipes::MusicRace, true, true},
};
constexpr size_t kEntryCount = std::size(kEntries);

const Entry* Find(std::string_view name) {
    for (const Entry& e : kEntries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Enough to make the two music loops side by side with the small clips, without crowding the
// main thread on a small machine.
unsigned WorkerCount() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1u, 3u);
}

}  // namespace

// What the workers share with the bank. Only sample making, file reading and writing happen off
// the main thread; the workers never touch a clip the bank has handed out.
struct SoundBank::Loading {
    struct Done {
        const Entry* entry;
        recipes::Clip clip;
        bool from_cache = false;
        bool saved = false;
    };

    std::string folder;
    bool heard = true;
    size_t count = kEntryCount;  // the clips that load
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::atomic<size_t> next{0};
    std::atomic<bool> cancelled{false};  // set under mutex
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Done> done;  // guarded by mutex
    int saving = 0;          // guarded by mutex
    std::condition_variable saved;
    // Main thread only.
    int from_cache = 0;
    int not_saved = 0;

    void Work() {
        // Below the main thread and the rasteriser's threads: the first frame is what the
        // player waits for, and the music may come a moment later. (Linux nices threads singly.)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
        for (size_t i = next++; i < kEntryCount && !cancelled; i = next++) {
            const Entry& e = kEntries[i];
            if (e.music && !heard)
                continue;
            Done d{&e, nullptr};
            const std::string path =
                folder.empty() ? std::string() : folder + "/" + std::string(e.name) + ".clip";
            if (!path.empty())
                d.clip = LoadCachedClip(path, std::string(e.name), kGeneratorVersion);
            d.from_cache = d.clip != nullptr;
            if (!d.clip) {
                d.clip = e.make();
                d.saved = !path.empty() && Save(path, *d.clip);
            }
            std::lock_guard lock(mutex);
            done.push_back(std::move(d));
            arrived.notify_all();
        }
    }

    // Saves unless the bank is gone; the bank waits for saves under way, so leaving the game
    // leaves no half-written temporary file behind.
    bool Save(const std::string& path, const engine::AudioClip& clip) {
        {
            std::lock_guard lock(mutex);
            if (cancelled)
                return false;
            ++saving;
        }
        const bool ok = SaveCachedClip(path, clip, kGeneratorVersion);
        std::lock_guard lock(mutex);
        --saving;
        saved.notify_all();
        return ok;
    }

    void Cancel() {
        std::unique_lock lock(mutex);
        cancelled = true;
        saved.wait(lock, [this] { return saving == 0; });
    }
};

SoundBank::SoundBank() = default;

SoundBank::~SoundBank() {
    if (loading_)
        loading_->Cancel();
}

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
    if (slot)
        return slot;
    if (loading_) {
        auto pending = engine::AudioClip::CreatePending(std::string(name));
        pending_[std::string(name)] = pending;
        slot = pending;
    } else {
        slot = e->make();
    }
    return slot;
}

void SoundBank::GenerateAll() {
    if (loading_) {
        Take(true);
        return;
    }
    for (const Entry& e : kEntries) Get(e.name);
}

void SoundBank::StartLoading(const std::string& cache_folder, bool heard) {
    if (loading_)
        return;
    loading_ = std::make_shared<Loading>();
    loading_->heard = heard;
    if (!heard)
        loading_->count = static_cast<size_t>(std::count_if(
            std::begin(kEntries), std::end(kEntries), [](const Entry& e) { return !e.music; }));
    if (!cache_folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cache_folder, ec);
        loading_->folder = cache_folder;
    }
    // Detached: a player who quits at once should not wait for music nobody will hear. Each
    // worker holds the shared state, so it outlives the bank.
    for (unsigned i = 0; i < WorkerCount(); ++i)
        std::thread([state = loading_] { state->Work(); }).detach();
}

bool SoundBank::Deliver() {
    if (!loading_)
        return true;
    if (delivered_ < loading_->count)
        Take(false);
    return delivered_ == loading_->count;
}

void SoundBank::Take(bool wait) {
    Loading& l = *loading_;
    std::vector<Loading::Done> done;
    {
        std::unique_lock lock(l.mutex);
        if (wait)
            l.arrived.wait(lock, [&] { return delivered_ + l.done.size() == l.count; });
        done.swap(l.done);
    }
    for (Loading::Done& d : done) {
        const std::string name(d.entry->name);
        auto pending = pending_.find(name);
        if (pending != pending_.end()) {
            pending->second->Fill(*d.clip);
            pending_.erase(pending);
        } else {
            cache_[name] = std::move(d.clip);
        }
        l.from_cache += d.from_cache ? 1 : 0;
        l.not_saved += (!d.from_cache && !d.saved) ? 1 : 0;
        ++delivered_;
    }
    if (done.empty() || delivered_ != l.count)
        return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - l.started).count();
    char line[160];
    std::snprintf(line, sizeof line, "Sounds ready after %.3f s: %d from the cache, %d made",
                  seconds, l.from_cache, static_cast<int>(l.count) - l.from_cache);
    std::string text = line;
    if (l.not_saved > 0 && !l.folder.empty())
        text += "; " + std::to_string(l.not_saved) + " could not be saved in " + l.folder;
    engine::Log::Info(text);
}

SoundBank& SoundBank::Shared() {
    static SoundBank bank;
    return bank;
}

}  // namespace content
