#pragma once
// The three engine layers' volumes, eased every physics step. The mix is kept unscaled and the
// sound volume is applied only when a volume is handed to a source, so a lowered volume scales
// the mix instead of compounding into it step after step.

namespace vehicle {

class EngineSoundMix {
public:
    /// Unscaled layer volumes 0 … 1.8.
    float idle = 1, low = 1, high = 1;

    /// Starts from the volumes the sources had when the bike was set up.
    void Reset(float idleVolume, float lowVolume, float highVolume);
    /// Idle mix (standing in gear 0, or pitch exactly 1): idle and low towards 0.5, high off.
    void StepIdle();
    /// Riding mix at `pitch`: idle fades as the pitch rises; `rising` (revving with no gear
    /// change going on) swaps the low layer for the high one.
    void StepRiding(float pitch, bool rising);
};

}  // namespace vehicle
