#pragma once
// How each of the game's sounds is made. Every recipe is seeded, so it gives the same clip on
// every run; SoundBank calls them once and keeps the clips.

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace content::recipes {

using Clip = std::shared_ptr<const engine::AudioClip>;

/// Engine layers: seamless loops of firing pulses through exhaust resonances.
/// Idle about 1100 rpm, low revs about 3200 rpm, high revs about 7000 rpm.
Clip EngineIdle();
Clip EngineLow();
Clip EngineHigh();
/// Starter whirr, the engine catching, a rev blip and the fall back to idle (about 2.3 s).
Clip EngineStart();

/// Loops: nitro hiss, tyre skid squeal, rolling on tarmac and on dirt.
Clip NitroHiss();
Clip TyreSkid();
Clip RollTarmac();
Clip RollDirt();
/// One-shots: gear-change clunk, crash impact.
Clip GearChange();
Clip CrashImpact();

/// One-shots: checkpoint chime, star chime, coin reward, UI click.
Clip CheckpointChime();
Clip StarChime();
Clip CoinReward();
Clip UiClick();

/// Stereo music loops: calm garage music (98 bpm, 16 bars) and driving race music (140 bpm,
/// 24 bars), chords with bass, lead and drums.
Clip MusicGarage();
Clip MusicRace();

}  // namespace content::recipes
