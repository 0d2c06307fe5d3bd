#pragma once
// A keyframed animation: tracks on objects below the animated one (addressed by a child path,
// "" for the object itself) and named events at clip times. Clips are plain data, built in code
// and shared (std::shared_ptr<const AnimationClip>) between every animator that plays them.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

/// What a track drives on its target object.
enum class TrackProperty {
    kLocalPosition,  // Vec3
    kLocalRotation,  // Quat, spherical interpolation
    kLocalScale,     // Vec3
    kShown,          // the object's shown flag; steps, never blends
    kColor,          // the whole tint of the object's first Tintable component
    kAlpha,          // only the alpha of that tint
};

/// Shape of the segment that arrives at a key.
enum class Ease {
    kLinear,
    kStep,       // holds the previous key's value until this key's time
    kEaseIn,     // slow start (quadratic)
    kEaseOut,    // slow end (quadratic)
    kEaseInOut,  // smooth start and end (cubic)
    kOutBack,    // overshoots the key a little and settles: pops and bounces
};

/// Maps a linear segment fraction 0 … 1 through `ease` (kOutBack may leave 0 … 1 on the way).
float ApplyEase(Ease ease, float t);

/// One key of a typed track; `ease` shapes the segment from the previous key to this one.
template <class T>
struct Keyframe {
    float time = 0;  // seconds from the clip's start
    T value{};
    Ease ease = Ease::kLinear;
};

class AnimationClip {
public:
    /// Up to four floats: Vec3 in x y z, Quat in x y z w, Color in r g b a, a flag or alpha in [0].
    struct Value {
        float v[4] = {0, 0, 0, 0};
    };
    struct RawKey {
        float time = 0;
        Value value;
        Ease ease = Ease::kLinear;
    };
    struct Track {
        std::string path;  // child path below the animated object, "" for itself
        TrackProperty property = TrackProperty::kLocalPosition;
        std::vector<RawKey> keys;  // sorted by time, at least one
    };
    /// At `time` the clip calls the operation `operation` on the animated object's components.
    struct Event {
        float time = 0;
        std::string operation;
    };

    AnimationClip() = default;
    explicit AnimationClip(std::string name, bool loop = false)
        : name(std::move(name)), loop(loop) {}

    /// For logs and look-ups; may be empty.
    std::string name;
    /// Looping clips wrap; once clips hold their last pose after their length.
    bool loop = false;

    // --- Authoring; keys may be given in any order, a later key at the same time replaces ---
    AnimationClip& Position(std::string_view path, std::initializer_list<Keyframe<Vec3>> keys);
    AnimationClip& Rotation(std::string_view path, std::initializer_list<Keyframe<Quat>> keys);
    /// Rotation keys given as Euler degrees (Z, X, Y order).
    AnimationClip& RotationEuler(std::string_view path, std::initializer_list<Keyframe<Vec3>> keys);
    AnimationClip& Scale(std::string_view path, std::initializer_list<Keyframe<Vec3>> keys);
    AnimationClip& Shown(std::string_view path, std::initializer_list<Keyframe<bool>> keys);
    AnimationClip& Tint(std::string_view path, std::initializer_list<Keyframe<Color>> keys);
    AnimationClip& Alpha(std::string_view path, std::initializer_list<Keyframe<float>> keys);
    /// Adds keys to the track of (path, property), creating it when missing.
    AnimationClip& AddKeys(std::string_view path, TrackProperty property,
                           const std::vector<RawKey>& keys);
    AnimationClip& AddEvent(float time, std::string operation);
    /// Fixes the length; otherwise it is the time of the latest key or event.
    AnimationClip& SetLength(float seconds);

    /// Seconds; 0 for a clip without keys or events.
    float length() const;
    const std::vector<Track>& tracks() const { return tracks_; }
    const std::vector<Event>& events() const { return events_; }
    /// The track of (path, property), or -1.
    int FindTrack(std::string_view path, TrackProperty property) const;

    /// Clip time for a play time that may run past the length: wrapped when looping, else clamped.
    float WrapTime(float play_time) const;
    /// Value of track `track` at clip time `time` (clamped to the keys).
    Value Sample(int track, float time) const;

    /// Poses `root`'s hierarchy as the clip stands at play time `time`; tracks whose target is
    /// missing are skipped. For one-off posing and tools: animators bind once and blend instead.
    void Apply(GameObject& root, float time) const;

    /// Calls `fn(event)` for every event passed when play time moves from `from` (excluded) to
    /// `to` (included), once per loop pass; `from` < 0 means the clip has just started, so
    /// events at time 0 are included.
    template <class Fn>
    void ForEachEventBetween(float from, float to, Fn fn) const;

private:
    float LatestKeyOrEvent() const;
    void FindStillSegments(int track);

    /// A rotation segment between two equal keys samples the same for every fraction in
    /// (0, 1]: its value is worked out once. Held poses and the parts of a pose a clip leaves
    /// alone are mostly such segments, and the interpolation is the bulk of a sample.
    struct StillSegment {
        bool still = false;
        Value value;
    };

    std::vector<Track> tracks_;
    std::vector<std::vector<StillSegment>> still_;  // per track, by the segment's end key
    std::vector<Event> events_;                     // sorted by time
    float fixed_length_ = -1;
    float keyed_length_ = 0;  // the latest key or event: every sample asks for it
};

/// Writes `value` of `property` to `target` (shown flag changed only when it differs).
void ApplyTrackValue(GameObject& target, TrackProperty property, const AnimationClip::Value& value);
/// Reads the current value of `property` from `target` (white tint when it has no Tintable).
AnimationClip::Value ReadTrackValue(const GameObject& target, TrackProperty property);

template <class Fn>
void AnimationClip::ForEachEventBetween(float from, float to, Fn fn) const {
    if (events_.empty() || !(to >= from))
        return;
    float len = length();
    if (!loop || len <= 0) {
        for (const Event& e : events_)
            if ((e.time > from || (from < 0 && e.time >= 0)) && e.time <= to)
                fn(e);
        return;
    }
    // Walk the loop passes that the interval touches; each pass fires its events once.
    float start = from < 0 ? 0 : from;
    long first = static_cast<long>(std::floor(start / len));
    long last = static_cast<long>(std::floor(to / len));
    for (long pass = first; pass <= last; ++pass) {
        float base = static_cast<float>(pass) * len;
        for (const Event& e : events_) {
            // An event at the very end of a loop is the next pass's start.
            float at = base + (e.time >= len ? 0.0f : e.time);
            bool after_from = at > from || (from < 0 && at >= 0);
            if (after_from && at <= to)
                fn(e);
        }
    }
}

}  // namespace engine
