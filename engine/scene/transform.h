#pragma once
// Position, rotation and scale of an object relative to its parent, and the hierarchy.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

enum class Space { kSelf, kWorld };

// Aligned so that what a pose check reads shares one cache line: the physics sync checks every
// collider each step, most of them unmoved.
class alignas(64) Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    /// Position, rotation and scale relative to the parent (the world for a root).
    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    /// Writing the value already held changes nothing: the version stays.
    void SetLocalPosition(Vec3 p) { Write(local_position_, p); }
    void SetLocalRotation(Quat r) { Write(local_rotation_, r); }
    void SetLocalScale(Vec3 s) { Write(local_scale_, s); }
    void SetLocalPositionAndRotation(Vec3 p, Quat r) {
        SetLocalPosition(p);
        SetLocalRotation(r);
    }

private:
    mutable uint64_t version_ = 0;  // 0: nothing cached yet
    GameObject* parent_ = nullptr;
    mutable const Transform* seen_parent_ = nullptr;
    mutable uint64_t seen_parent_version_ = 0;
    // This level or one above was written or re-parented since this level's cache was built
    // (or none was built). A clean level's parent is clean too, so its version is current.
    mutable bool dirty_ = true;
    // This level's own locals were written with other bits since its cache was built.
    mutable bool written_ = true;
    Vec3 local_position_;
    Quat local_rotation_;
    Vec3 local_scale_ = Vec3::One();
    // The locals the cache was built from: a value written and then written back is no move.
    struct Seen {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    mutable Seen seen_;

    // Bitwise: a value that reads back the same bits gives the same products.
    template <class T>
    static bool SameBits(const T& a, const T& b) {
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bits on purpose (-0, NaN)
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    template <class T>
    void Write(T& local, const T& value) {
        if (!SameBits(local, value)) {
            local = value;
            written_ = true;
            if (!dirty_)
                MarkDirty();
        }
    }

public:
    GameObject& game_object() const { return *owner_; }
    /// Parent object, or null for a root.
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    int child_count() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    /// Child by name, or a "a/b/c" path below this object; null when absent. Hidden children count.
    GameObject* Find(std::string_view path) const;
    GameObject* root() const;
    bool IsChildOf(const GameObject& ancestor) const;
    /// Re-parents; with keep_world the world pose is kept, else the local values are.
    void SetParent(GameObject* parent, bool keep_world = true);

    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat r);
    void SetPositionAndRotation(Vec3 p, Quat r);
    /// World rotation as Euler angles, each in 0 … 360.
    Vec3 euler_angles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    Vec3 local_euler_angles() const { return local_rotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }
    /// Product of the scales up the hierarchy (approximate under rotated non-uniform scale).
    Vec3 lossy_scale() const;

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }

    Vec3 TransformPoint(Vec3 local) const;
    /// A world point in this object's local frame.
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
    /// Like TransformPoint without the translation: scaled and rotated.
    Vec3 TransformVector(Vec3 local) const;
    Vec3 InverseTransformVector(Vec3 world) const;
    Mat4 LocalToWorld() const;
    /// Changes whenever the world pose or scale may have: a local value here or above changed,
    /// or the parent did. Never 0.
    uint64_t version() const { return Validate(); }

    void Translate(Vec3 delta, Space space = Space::kSelf);
    void Rotate(Vec3 euler, Space space = Space::kSelf);
    void LookAt(Vec3 target, Vec3 up = Vec3::Up());

private:
    friend class GameObject;
    friend class World;
    /// Brings the cached world values up to date with the chain above and returns this
    /// transform's version, which changes whenever its world pose may have. A chain nothing
    /// was written in since its last check costs one flag; the products through the hierarchy
    /// are only redone when something up the chain moved.
    uint64_t Validate() const { return dirty_ ? ValidateChain() : version_; }
    uint64_t ValidateChain() const;
    /// Marks this clean level and every clean level below it dirty: a write pays for the
    /// checks it spares, once per clean object below it.
    void MarkDirty();
    /// One level of ValidateChain, its parent's version known.
    uint64_t Check(uint64_t parent_version) const;
    /// Check's rest for a written or moved level: out of line, so an unwritten chain's check
    /// stays short.
    [[gnu::noinline]] uint64_t Refresh(const Transform* parent, uint64_t parent_version) const;
    // World values of a validated chain, computed from the parent's on first use.
    /// Every scale from here up uniform: the world map is a turn, a scale and a shift.
    bool CachedConformal() const;
    Vec3 CachedPosition() const;
    Quat CachedRotation() const;
    Vec3 CachedScale() const;
    Mat4 CachedMatrix() const;
    /// The local point carried up level by level (exact under any scales).
    Vec3 ProductPoint(Vec3 local) const;

    GameObject* owner_;
    std::vector<GameObject*> children_;

    enum : uint8_t {
        kHavePosition = 1,
        kHaveRotation = 2,
        kHaveScale = 4,
        kHaveMatrix = 8,
        kHaveConformal = 16
    };
    mutable uint8_t have_ = 0;
    mutable bool conformal_ = true;
    mutable Vec3 world_position_;
    mutable Quat world_rotation_;
    mutable Vec3 world_scale_;
    mutable Mat4 world_matrix_;
};

}  // namespace engine
