/*
 * Turns poses stored relative to a parent into world poses, and world values back into local ones.
 * A write sets dirty_ on its level and the clean levels below; the next validating read climbs to
 * the nearest clean level and checks downward from there. A level whose locals, parent or parent's
 * version differ from what its cache was built from takes a new version and clears have_, so the
 * Cached* reads compute again on first use. Validate() must therefore run before a Cached* read.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/scene/game_object.h"

namespace engine {

GameObject* Transform::GetChild(int index) const {
    return index >= 0 && index < child_count() ? children_[index] : nullptr;
}

// Takes the first child of that name at each level and does not go back: with two children called
// "a", "a/b" is searched below the first alone. An empty path gives null, and so does a trailing
// slash, which leaves the rest empty.
GameObject* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        GameObject* next = nullptr;
        for (GameObject* child : at->children_)
            if (child->name == part && !child->destroy_pending()) {
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        if (slash == std::string_view::npos)
            return next;
        at = &next->transform();
        path = path.substr(slash + 1);
    }
    return nullptr;
}

GameObject* Transform::root() const {
    GameObject* o = owner_;
    while (o->transform().parent_) o = o->transform().parent_;
    return o;
}

// Starts at the object itself, so an object counts as its own child. SetParent needs that to
// refuse parenting an object to itself.
bool Transform::IsChildOf(const GameObject& ancestor) const {
    for (GameObject* o = owner_; o; o = o->transform().parent_)
        if (o == &ancestor)
            return true;
    return false;
}

void Transform::SetParent(GameObject* parent, bool keep_world) {
    if (parent == parent_)
        return;
    // Refuse cycles: an object cannot go below itself.
    if (parent && parent->transform().IsChildOf(*owner_))
        return;
    // Read before the links change: afterwards these would give the pose under the new parent.
    Vec3 world_pos = position();
    Quat world_rot = rotation();
    Vec3 world_scale = lossy_scale();
    if (parent_)
        std::erase(parent_->transform().children_, owner_);
    parent_ = parent;
    if (parent_)
        parent_->transform().children_.push_back(owner_);
    // Below a dirty level everything is dirty already. written_ can stay as it is, since Check
    // notices the move through seen_parent_.
    if (!dirty_)
        MarkDirty();
    if (keep_world) {
        SetPositionAndRotation(world_pos, world_rot);
        // A world scale of 2 under a parent of scale 4 becomes a local 0.5. Where the parent's
        // scale is 0 no local value restores the size, so the world value is stored.
        Vec3 ps = parent_ ? parent_->transform().lossy_scale() : Vec3::One();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        SetLocalScale(
            {div(world_scale.x, ps.x), div(world_scale.y, ps.y), div(world_scale.z, ps.z)});
    }
    owner_->OnParentChanged();
}

namespace {

// Shared by all transforms and raised before use: the first version is 1, which leaves 0 to mean
// nothing cached.
uint64_t next_version = 0;

}  // namespace

// With 20 dirty levels, path takes the lowest 16 and the 17th validates itself and the 3 above it
// in a nested call. The 16 are then checked downward, each against the version just returned for
// its parent. A dirty root is checked against 0.
uint64_t Transform::ValidateChain() const {
    // Gathered up to a clean level, or the root, then checked top down.
    constexpr int kPathLength = 16;
    const Transform* path[kPathLength];
    int n = 0;
    uint64_t version = 0;
    for (const Transform* t = this;;) {
        if (!t->dirty_) {
            version = t->version_;
            break;
        }
        if (n == kPathLength) {
            version = t->Validate();  // a deeper chain: its top half first
            break;
        }
        path[n++] = t;
        if (!t->parent_)
            break;
        t = &t->parent_->transform();
    }
    while (n > 0) version = path[--n]->Check(version);
    return version;
}

void Transform::MarkDirty() {
    dirty_ = true;
    // A dirty child is skipped with its subtree, which is dirty too. Repeated writes between two
    // reads thus walk the subtree once.
    for (GameObject* child : children_)
        if (!child->transform().dirty_)
            child->transform().MarkDirty();
}

// A parent that was written and then written back returns its old version, so the levels below it
// only clear dirty_ and keep their cached values.
uint64_t Transform::Check(uint64_t parent_version) const {
    const Transform* parent = parent_ ? &parent_->transform() : nullptr;
    if (written_ || seen_parent_ != parent || seen_parent_version_ != parent_version)
        return Refresh(parent, parent_version);
    dirty_ = false;
    return version_;
}

uint64_t Transform::Refresh(const Transform* parent, uint64_t parent_version) const {
    // Written and then written back: no move.
    if (version_ != 0 && seen_parent_ == parent && seen_parent_version_ == parent_version &&
        SameBits(seen_.position, local_position_) && SameBits(seen_.rotation, local_rotation_) &&
        SameBits(seen_.scale, local_scale_)) {
        written_ = false;
        dirty_ = false;
        return version_;
    }
    seen_ = {local_position_, local_rotation_, local_scale_};
    seen_parent_ = parent;
    seen_parent_version_ = parent_version;
    written_ = false;
    dirty_ = false;
    version_ = ++next_version;
    have_ = 0;
    return version_;
}

// The Cached* reads below take the chain as validated by the public read that called them.

bool Transform::CachedConformal() const {
    // Compared exactly: a scale of (2, 2, 2.001) makes this level and each one below it
    // non-conformal.
    if (!(have_ & kHaveConformal)) {
        bool uniform = local_scale_.x == local_scale_.y && local_scale_.y == local_scale_.z;
        conformal_ = uniform && (!parent_ || parent_->transform().CachedConformal());
        have_ |= kHaveConformal;
    }
    return conformal_;
}

Vec3 Transform::CachedPosition() const {
    if (!parent_)
        return local_position_;
    if (!(have_ & kHavePosition)) {
        // Level by level, as it always was: composing the parent's cached pose rounds
        // differently, and a crash's tumble amplifies the last bit.
        world_position_ = parent_->transform().ProductPoint(local_position_);
        have_ |= kHavePosition;
    }
    return world_position_;
}

Quat Transform::CachedRotation() const {
    if (!parent_)
        return local_rotation_;
    if (!(have_ & kHaveRotation)) {
        world_rotation_ = parent_->transform().CachedRotation() * local_rotation_;
        have_ |= kHaveRotation;
    }
    return world_rotation_;
}

Vec3 Transform::CachedScale() const {
    if (!parent_)
        return local_scale_;
    if (!(have_ & kHaveScale)) {
        // Rotations in between are left out: under a parent scaled (2, 1, 1), an unscaled child
        // turned 90 degrees about z reports (2, 1, 1), though the stretch falls on its own y axis.
        world_scale_ = Scale(local_scale_, parent_->transform().CachedScale());
        have_ |= kHaveScale;
    }
    return world_scale_;
}

Vec3 Transform::ProductPoint(Vec3 local) const {
    Vec3 p = local_rotation_ * Scale(local, local_scale_) + local_position_;
    return parent_ ? parent_->transform().ProductPoint(p) : p;
}

Vec3 Transform::position() const {
    if (!parent_)
        return local_position_;
    Validate();
    return CachedPosition();
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->transform().InverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
    if (!parent_)
        return local_rotation_;
    Validate();
    return CachedRotation();
}

void Transform::SetRotation(Quat r) {
    SetLocalRotation(parent_ ? (parent_->transform().rotation().Inverse() * r).Normalized() : r);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat r) {
    SetPosition(p);
    SetRotation(r);
}

Vec3 Transform::lossy_scale() const {
    if (!parent_)
        return local_scale_;
    Validate();
    return CachedScale();
}

// One scale, turn and shift is exact while the levels above scale uniformly; this level's own
// scale may differ per axis, as it applies before the rotation. A non-uniform scale above a
// rotation shears, which needs the walk level by level.
Vec3 Transform::TransformPoint(Vec3 local) const {
    Validate();
    if (!parent_ || parent_->transform().CachedConformal())
        return CachedPosition() + CachedRotation() * Scale(local, CachedScale());
    return ProductPoint(local);
}

namespace {

// A zero scale flattens its axis and cannot be undone, so that axis gives 0 instead of infinity or
// NaN.
Vec3 Unscale(Vec3 v, Vec3 s) {
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

}  // namespace

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Validate();
    if (!parent_ || parent_->transform().CachedConformal())
        return Unscale(CachedRotation().Inverse() * (world - CachedPosition()), CachedScale());
    Vec3 p = parent_->transform().InverseTransformPoint(world);
    return Unscale(local_rotation_.Inverse() * (p - local_position_), local_scale_);
}

Vec3 Transform::TransformVector(Vec3 local) const {
    Validate();
    if (!parent_ || parent_->transform().CachedConformal())
        return CachedRotation() * Scale(local, CachedScale());
    return parent_->transform().TransformVector(local_rotation_ * Scale(local, local_scale_));
}

Vec3 Transform::InverseTransformVector(Vec3 world) const {
    Validate();
    if (!parent_ || parent_->transform().CachedConformal())
        return Unscale(CachedRotation().Inverse() * world, CachedScale());
    Vec3 v = parent_->transform().InverseTransformVector(world);
    return Unscale(local_rotation_.Inverse() * v, local_scale_);
}

Mat4 Transform::CachedMatrix() const {
    if (!(have_ & kHaveMatrix)) {
        Mat4 local = Mat4::TRS(local_position_, local_rotation_, local_scale_);
        world_matrix_ = parent_ ? parent_->transform().CachedMatrix() * local : local;
        have_ |= kHaveMatrix;
    }
    return world_matrix_;
}

Mat4 Transform::LocalToWorld() const {
    Validate();
    return CachedMatrix();
}

// Along its own axes the delta is turned but not scaled: (0, 0, 1) moves an object of scale 3 by
// one world unit.
void Transform::Translate(Vec3 delta, Space space) {
    if (space == Space::kSelf)
        SetPosition(position() + rotation() * delta);
    else
        SetPosition(position() + delta);
}

// Multiplying the turn on the right makes it about the object's own axes, on the left about the
// world's.
void Transform::Rotate(Vec3 euler, Space space) {
    Quat q = Quat::Euler(euler);
    if (space == Space::kSelf)
        SetLocalRotation((local_rotation_ * q).Normalized());
    else
        SetRotation((q * rotation()).Normalized());
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 dir = target - position();
    // Within about 1e-6 units of the target there is no usable direction, so the rotation stays.
    if (dir.LengthSquared() < 1e-12f)
        return;
    SetRotation(Quat::LookRotation(dir, up));
}

}  // namespace engine
