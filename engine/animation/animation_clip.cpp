/*
 * Stores keyframe tracks and plays them onto a tree of objects. The typed builders turn keys into
 * four floats and hand them to AddKeys, which merges them into the track for that path and
 * property, then refreshes the still segments and the length. Apply wraps the time, finds each
 * target, samples its track and writes the value. still_ runs parallel to tracks_, with one entry
 * per key, and a track has at least one key; Sample indexes and dereferences on the strength of
 * both.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cstring>

#include "engine/render/tintable.h"
#include "engine/scene/game_object.h"

namespace engine {

// Maps progress through a segment to a blend factor. Input is clamped to 0 … 1, and the result
// stays there too, except for kOutBack, which passes 1 before settling.
float ApplyEase(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::kLinear:
            return t;
        case Ease::kStep:
            // Holds the earlier value for the whole segment and switches when the later key is
            // reached.
            return t < 1 ? 0.0f : 1.0f;
        case Ease::kEaseIn:
            return t * t;
        case Ease::kEaseOut:
            return 1 - (1 - t) * (1 - t);
        case Ease::kEaseInOut:
            return t * t * (3 - 2 * t);
        case Ease::kOutBack: {
            // Halfway, u is -0.5 and the result is about 1.088, some 9 % beyond the target.
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

namespace {

AnimationClip::Value FromVec3(Vec3 v) {
    return {{v.x, v.y, v.z, 0}};
}
// Unit length makes the dot products used on rotation keys comparable with fixed thresholds.
AnimationClip::Value FromQuat(Quat q) {
    q = q.Normalized();
    return {{q.x, q.y, q.z, q.w}};
}
AnimationClip::Value FromColor(Color c) {
    return {{c.r, c.g, c.b, c.a}};
}
// The unused channels are zero in both keys, so blending four channels leaves them zero.
AnimationClip::Value FromFloat(float f) {
    return {{f, 0, 0, 0}};
}

template <class T, class Conv>
std::vector<AnimationClip::RawKey> Convert(std::initializer_list<Keyframe<T>> keys, Conv conv) {
    std::vector<AnimationClip::RawKey> out;
    out.reserve(keys.size());
    for (const Keyframe<T>& k : keys) out.push_back({k.time, conv(k.value), k.ease});
    return out;
}

// The first tintable component in component order wins; null when the object has none.
Tintable* FindTintable(const GameObject& target) {
    for (auto& c : target.components())
        if (auto* t = dynamic_cast<Tintable*>(c.get()))
            return t;
    return nullptr;
}

}  // namespace

AnimationClip& AnimationClip::Position(std::string_view path,
                                       std::initializer_list<Keyframe<Vec3>> keys) {
    return AddKeys(path, TrackProperty::kLocalPosition, Convert(keys, FromVec3));
}

AnimationClip& AnimationClip::Rotation(std::string_view path,
                                       std::initializer_list<Keyframe<Quat>> keys) {
    return AddKeys(path, TrackProperty::kLocalRotation, Convert(keys, FromQuat));
}

AnimationClip& AnimationClip::RotationEuler(std::string_view path,
                                            std::initializer_list<Keyframe<Vec3>> keys) {
    return AddKeys(path, TrackProperty::kLocalRotation,
                   Convert(keys, [](Vec3 e) { return FromQuat(Quat::Euler(e)); }));
}

AnimationClip& AnimationClip::Scale(std::string_view path,
                                    std::initializer_list<Keyframe<Vec3>> keys) {
    return AddKeys(path, TrackProperty::kLocalScale, Convert(keys, FromVec3));
}

AnimationClip& AnimationClip::Shown(std::string_view path,
                                    std::initializer_list<Keyframe<bool>> keys) {
    auto raw = Convert(keys, [](bool b) { return FromFloat(b ? 1.0f : 0.0f); });
    // Stepping puts the switch at the key's own time. A linear blend would cross the 0.5 threshold
    // of ApplyTrackValue halfway through the segment.
    for (RawKey& k : raw) k.ease = Ease::kStep;
    return AddKeys(path, TrackProperty::kShown, raw);
}

AnimationClip& AnimationClip::Tint(std::string_view path,
                                   std::initializer_list<Keyframe<Color>> keys) {
    return AddKeys(path, TrackProperty::kColor, Convert(keys, FromColor));
}

AnimationClip& AnimationClip::Alpha(std::string_view path,
                                    std::initializer_list<Keyframe<float>> keys) {
    return AddKeys(path, TrackProperty::kAlpha, Convert(keys, FromFloat));
}

// Can be called repeatedly for one track: new keys are merged with those already there, and a key
// at an existing time replaces it.
AnimationClip& AnimationClip::AddKeys(std::string_view path, TrackProperty property,
                                      const std::vector<RawKey>& keys) {
    // Leaves before a track is created, which is what keeps tracks from being empty.
    if (keys.empty())
        return *this;
    int index = FindTrack(path, property);
    if (index < 0) {
        tracks_.push_back({std::string(path), property, {}});
        // Grows together with tracks_, so that one index serves both.
        still_.emplace_back();
        index = static_cast<int>(tracks_.size()) - 1;
    }
    auto& list = tracks_[index].keys;
    for (RawKey k : keys) {
        k.time = std::max(0.0f, k.time);
        if (property == TrackProperty::kShown)
            k.ease = Ease::kStep;
        // Finds the first key that is not earlier, keeping times sorted and distinct. With keys at
        // 0, 1 and 2, a key at 1 overwrites the second and one at 1.5 goes in before the third.
        auto at = std::lower_bound(list.begin(), list.end(), k.time,
                                   [](const RawKey& a, float t) { return a.time < t; });
        if (at != list.end() && at->time == k.time)
            *at = k;
        else
            list.insert(at, k);
    }
    // Rotation keys take the short way round from their neighbour.
    if (property == TrackProperty::kLocalRotation)
        for (size_t i = 1; i < list.size(); ++i) {
            // q and -q are the same rotation, so a negative dot is cured by flipping the later
            // key. The whole list is walked, as an inserted key changes its neighbours, and from
            // left to right, so each key is compared with one already settled.
            float* a = list[i - 1].value.v;
            float* b = list[i].value.v;
            if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0)
                for (int c = 0; c < 4; ++c) b[c] = -b[c];
        }
    // Has to follow the sign flips, since it compares the keys bit by bit.
    FindStillSegments(index);
    keyed_length_ = LatestKeyOrEvent();
    return *this;
}

// Marks rotation segments whose two keys are identical, so Sample can return a stored value
// instead of blending. Entry i describes the segment from key i - 1 to key i; entry 0 stays
// unmarked.
void AnimationClip::FindStillSegments(int track) {
    const Track& t = tracks_[track];
    std::vector<StillSegment>& out = still_[track];
    // Sized for other properties too, because Sample looks up an entry whatever the track holds.
    out.assign(t.keys.size(), {});
    if (t.property != TrackProperty::kLocalRotation)
        return;
    for (size_t i = 1; i < t.keys.size(); ++i) {
        const float* a = t.keys[i - 1].value.v;
        const float* b = t.keys[i].value.v;
        // The dot test below also keeps out keys with NaN: their bits may match, but the
        // comparison is false.
        Quat qa{a[0], a[1], a[2], a[3]}, qb{b[0], b[1], b[2], b[3]};
        // Equal keys, which Slerp blends in a straight line: a + (b - a)·f adds +0 for any
        // f > 0, so one sample stands for them all.
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bits on purpose (-0, NaN)
        if (std::memcmp(a, b, sizeof(float) * 4) == 0 && Dot(qa, qb) > 0.9995f)
            out[i] = {true, FromQuat(Slerp(qa, qb, 0.5f))};
    }
}

AnimationClip& AnimationClip::AddEvent(float time, std::string operation) {
    Event e{std::max(0.0f, time), std::move(operation)};
    // Goes after events with the same time, so those keep the order in which they were added.
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const Event& x) { return t < x.time; });
    events_.insert(at, std::move(e));
    keyed_length_ = LatestKeyOrEvent();
    return *this;
}

AnimationClip& AnimationClip::SetLength(float seconds) {
    // Negative lengths become 0, because a negative value means "not fixed" to length(). Once set,
    // the length no longer follows the keys and events.
    fixed_length_ = std::max(0.0f, seconds);
    return *this;
}

float AnimationClip::length() const {
    return fixed_length_ >= 0 ? fixed_length_ : keyed_length_;
}

// Keys and events are sorted by time, so the last of each list is its latest.
float AnimationClip::LatestKeyOrEvent() const {
    float len = 0;
    for (const Track& t : tracks_) len = std::max(len, t.keys.back().time);
    if (!events_.empty())
        len = std::max(len, events_.back().time);
    return len;
}

int AnimationClip::FindTrack(std::string_view path, TrackProperty property) const {
    for (size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i].property == property && tracks_[i].path == path)
            return static_cast<int>(i);
    return -1;
}

float AnimationClip::WrapTime(float play_time) const {
    float len = length();
    // A clip without duration stays at time 0, which also spares Repeat a zero length.
    if (len <= 0)
        return 0;
    if (loop)
        return Repeat(play_time, len);
    // With length 2, a play time of 2.5 stays at 2 here, while a looping clip is at 0.5.
    return Clamp(play_time, 0.0f, len);
}

// Value of one track at a time already wrapped. Before the first key and after the last, that
// key's value holds.
AnimationClip::Value AnimationClip::Sample(int track, float time) const {
    const auto& keys = tracks_[track].keys;
    if (time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    // The time now lies strictly between first and last key, so this finds a key that has one
    // before it.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const RawKey& k) { return t < k.time; });
    const RawKey& b = *next;
    const RawKey& a = *(next - 1);
    float span = b.time - a.time;
    // The later key's ease shapes the segment; the first key's ease is never used. With keys at 1
    // and 3, time 1.5 gives 0.25 before easing.
    float t = ApplyEase(b.ease, span > 0 ? (time - a.time) / span : 1.0f);
    // Factors above 1 are left to the overshoot code below, and 0 to the ordinary blend.
    if (const StillSegment& still = still_[track][next - keys.begin()];
        still.still && t > 0 && t <= 1)
        return still.value;
    Value out;
    if (tracks_[track].property == TrackProperty::kLocalRotation) {
        Quat q = Slerp(Quat{a.value.v[0], a.value.v[1], a.value.v[2], a.value.v[3]},
                       Quat{b.value.v[0], b.value.v[1], b.value.v[2], b.value.v[3]}, Clamp01(t));
        if (t < 0 || t > 1) {
            // Overshooting eases extrapolate the rotation a little past the key.
            Quat qa{a.value.v[0], a.value.v[1], a.value.v[2], a.value.v[3]};
            Quat qb{b.value.v[0], b.value.v[1], b.value.v[2], b.value.v[3]};
            // The turn that leads from the first key to the second. Scaling its angle by t carries
            // on past the second key: a 90 degree turn at t = 1.088 reaches about 98 degrees.
            Quat delta = qb * qa.Inverse();
            // Rounding can push w slightly outside -1 … 1, where acos gives NaN.
            float angle = 2 * std::acos(Clamp(delta.w, -1.0f, 1.0f)) * kRad2Deg;
            Vec3 axis{delta.x, delta.y, delta.z};
            // Without a usable axis there is hardly any turn to extend, so the first key's
            // rotation is kept.
            q = axis.LengthSquared() > 1e-12f ? Quat::AngleAxis(angle * t, axis) * qa : qa;
        }
        return FromQuat(q);
    }
    // The factor is not clamped, so overshoot shows: from 0 to 10 at 1.088 gives 10.88.
    for (int c = 0; c < 4; ++c) out.v[c] = a.value.v[c] + (b.value.v[c] - a.value.v[c]) * t;
    return out;
}

// Tracks are written in the order they were created. On one object, a colour track created after
// an alpha track overwrites its alpha.
void AnimationClip::Apply(GameObject& root, float time) const {
    float at = WrapTime(time);
    for (size_t i = 0; i < tracks_.size(); ++i) {
        GameObject* target =
            tracks_[i].path.empty() ? &root : root.transform().Find(tracks_[i].path);
        // A path that matches nothing is skipped, and the other tracks still play.
        if (target)
            ApplyTrackValue(*target, tracks_[i].property, Sample(static_cast<int>(i), at));
    }
}

void ApplyTrackValue(GameObject& target, TrackProperty property,
                     const AnimationClip::Value& value) {
    const float* v = value.v;
    Transform& t = target.transform();
    switch (property) {
        case TrackProperty::kLocalPosition:
            t.SetLocalPosition({v[0], v[1], v[2]});
            break;
        case TrackProperty::kLocalRotation:
            // Normalised again, as a caller may pass a value that is not of unit length.
            t.SetLocalRotation(Quat{v[0], v[1], v[2], v[3]}.Normalized());
            break;
        case TrackProperty::kLocalScale:
            t.SetLocalScale({v[0], v[1], v[2]});
            break;
        case TrackProperty::kShown: {
            bool shown = v[0] >= 0.5f;
            // Calls SetActive on a change only, so applying the clip every frame does not repeat
            // it.
            if (target.active_self() != shown)
                target.SetActive(shown);
            break;
        }
        case TrackProperty::kColor:
            if (Tintable* tint = FindTintable(target))
                tint->SetTint({v[0], v[1], v[2], v[3]});
            break;
        case TrackProperty::kAlpha:
            if (Tintable* tint = FindTintable(target)) {
                // Reads the current tint first, so that red, green and blue survive.
                Color c = tint->tint();
                c.a = v[0];
                tint->SetTint(c);
            }
            break;
    }
}

// Counterpart of ApplyTrackValue with the same channel layout, so a value read here can be written
// back there. An object without a tintable component reads as white, or alpha 1.
AnimationClip::Value ReadTrackValue(const GameObject& target, TrackProperty property) {
    const Transform& t = target.transform();
    switch (property) {
        case TrackProperty::kLocalPosition:
            return FromVec3(t.local_position());
        case TrackProperty::kLocalRotation:
            return FromQuat(t.local_rotation());
        case TrackProperty::kLocalScale:
            return FromVec3(t.local_scale());
        case TrackProperty::kShown:
            // The object's own flag, the one ApplyTrackValue compares with, regardless of its
            // parents.
            return FromFloat(target.active_self() ? 1.0f : 0.0f);
        case TrackProperty::kColor: {
            Tintable* tint = FindTintable(target);
            return FromColor(tint ? tint->tint() : Color::White());
        }
        case TrackProperty::kAlpha: {
            Tintable* tint = FindTintable(target);
            return FromFloat(tint ? tint->tint().a : 1.0f);
        }
    }
    return {};
}

}  // namespace engine
