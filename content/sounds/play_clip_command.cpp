/*
 * Makes one clip by name, then either writes it out or plays it in a temporary world, blocking the
 * caller until the source stops. The file branch returns before a device is opened, so exporting
 * works on a machine without sound.
 */
#include "content/sounds/play_clip_command.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "content/sounds/sound_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/core/wav_file.h"
#include "engine/scene/world.h"

namespace content {

namespace {
void PrintNames() {
    for (const std::string& n : SoundBank::Names())
        std::printf("%s%s\n", n.c_str(), SoundBank::IsLoop(n) ? " (loop)" : "");
}
}  // namespace

int PlayClipCommand(const std::string& name, const std::string& out_file,
                    const OpenAudioDevice& open_device) {
    if (name == "list") {
        PrintNames();
        return 0;
    }
    SoundBank bank;
    // StartLoading is not called on this bank, so Get runs the recipe right here and returns a
    // finished clip, not a pending one.
    auto clip = bank.Get(name);
    if (!clip) {
        std::fprintf(stderr, "unknown clip \"%s\"; the clips are:\n", name.c_str());
        PrintNames();
        return 2;
    }
    if (!out_file.empty()) {
        if (!engine::SaveWav(out_file, *clip)) {
            std::fprintf(stderr, "cannot write %s\n", out_file.c_str());
            return 1;
        }
        std::printf("%s: %.2f s, %d channel(s), %d Hz -> %s\n", name.c_str(), clip->length(),
                    clip->channels(), clip->sample_rate(), out_file.c_str());
        return 0;
    }
    engine::World world;
    // An empty std::function tests false, so the default argument ends in exit code 1 when no
    // output file is given.
    std::unique_ptr<engine::AudioDevice> device = open_device ? open_device(world) : nullptr;
    if (!device)
        return 1;
    world.Provide(std::move(device));
    auto& object = world.CreateObject("player");
    engine::AudioSource* source = nullptr;
    {
        engine::World::BuildBatch batch(world);
        source = &object.AddComponent<engine::AudioSource>();
        source->clip = clip;
        source->play_on_awake = false;
    }
    source->Play();
    std::printf("playing %s (%.2f s)\n", name.c_str(), clip->length());
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (source->is_playing()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = Clock::now();
        // Passes the measured time, since a sleep may overrun: 23 ms asleep must advance the world
        // by 0.023, not 0.020.
        world.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    return 0;
}

}  // namespace content
