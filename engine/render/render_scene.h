#pragma once
// The list of everything a renderer may draw in a world: renderers, cameras, lights and effects
// add themselves while enabled. One per world, created on first use as a world service.

#include <cstdint>
#include <vector>

namespace engine {

class World;
class Camera;
class Light;
class MeshRenderer;
class LineRenderer;
class TrailRenderer;
class ParticleEmitter;
class Projector;
class LensFlare;

/// Slot of a component in its render list; copies start unlisted.
class RenderSlot {
public:
    RenderSlot() = default;
    RenderSlot(const RenderSlot&) {}
    RenderSlot& operator=(const RenderSlot&) { return *this; }
    int index = -1;
};

/// Unordered list with O(1) add and remove; T has a RenderSlot `render_slot_`.
template <class T>
class RenderList {
public:
    void Add(T* t) {
        if (t->render_slot_.index >= 0)
            return;
        t->render_slot_.index = static_cast<int>(items_.size());
        items_.push_back(t);
    }
    void Remove(T* t) {
        int s = t->render_slot_.index;
        if (s < 0 || s >= static_cast<int>(items_.size()) || items_[s] != t)
            return;
        items_[s] = items_.back();
        items_[s]->render_slot_.index = s;
        items_.pop_back();
        t->render_slot_.index = -1;
    }
    const std::vector<T*>& items() const { return items_; }

private:
    std::vector<T*> items_;
};

class RenderScene {
public:
    /// The world's render scene, created and provided on first use.
    static RenderScene& Of(World& world);

    RenderList<MeshRenderer> mesh_renderers;
    RenderList<Camera> cameras;
    RenderList<Light> lights;
    RenderList<LineRenderer> lines;
    RenderList<TrailRenderer> trails;
    RenderList<ParticleEmitter> particles;
    RenderList<Projector> projectors;
    RenderList<LensFlare> flares;

    /// Enabled cameras by depth (lower first), ties in the order they were enabled.
    std::vector<Camera*> SortedCameras() const;
    /// Static renderers joined, left or changed: merged batches are rebuilt.
    void MarkStaticDirty() { ++static_generation_; }
    uint64_t static_generation() const { return static_generation_; }

private:
    uint64_t static_generation_ = 1;
};

}  // namespace engine
