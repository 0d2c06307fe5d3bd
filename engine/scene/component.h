#pragma once
// Behaviour components: the game's code lives in components attached to scene objects.
// The world calls the hooks below; a component overrides the ones it needs.

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
class RefRemap;
struct LiveList;

class Component : public Object {
public:
    Component() = default;
    /// Copies carry the settings (fields) but none of the identity or lifecycle state.
    Component(const Component& other)
        : Object(other), enabled_(other.enabled_), frame_hooks_(other.frame_hooks_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    /// Enables or disables this component; enabled/disabled hooks run when its object is shown.
    void SetEnabled(bool enabled);
    /// Enabled and its object shown in the hierarchy.
    bool is_active_and_enabled() const;

    // --- Hooks, called by the world ---
    /// Once, when the object is first shown (after a scene or template has been fully built).
    virtual void Awake() {}
    virtual void OnEnable() {}
    /// Once, before the first Update, only while active.
    virtual void Start() {}
    virtual void Update() {}
    /// After every component's Update this frame.
    virtual void LateUpdate() {}
    /// Every physics step, before the physics world steps.
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    /// Once, when the component or its object is destroyed (only if it was awoken).
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

    /// Calls the operation `name` (bound to buttons, animation events, delayed calls).
    /// Returns false when this component has no such operation.
    virtual bool CallOperation(std::string_view /*name*/) { return false; }

    /// A copy of this component for a copied object; see Cloneable.
    virtual std::unique_ptr<Component> Clone() const = 0;
    /// After a copy: point references into the copied hierarchy at the copies.
    virtual void RemapRefs(const RefRemap&) {}
    /// Readable type name for logs.
    virtual std::string_view type_name() const { return "Component"; }

    // --- Routines and delayed calls ---
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    /// Calls operation `name` after `delay` scaled seconds.
    void Invoke(std::string_view name, float delay);
    /// Calls operation `name` after `delay`, then every `interval` scaled seconds.
    void InvokeRepeating(std::string_view name, float delay, float interval);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

private:
    friend class World;
    friend class GameObject;
    friend struct LiveList;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // in the world's update list (awoken, enabled, object shown)
    bool destroy_pending_ = false;
    int update_index_ = -1;
    LiveList* live_list_ = nullptr;  // the world's list of live components of its type
    size_t live_slot_ = 0;           // place in that list
    // Which of Update, LateUpdate and FixedUpdate the type overrides; set when it is added, so
    // the loop never calls empty hooks (a city's renderers have none).
    enum : uint8_t { kUpdateHook = 1, kLateHook = 2, kFixedHook = 4, kAllHooks = 7 };
    uint8_t frame_hooks_ = kAllHooks;

public:
    /// The frame hooks type T overrides, worked out at compile time.
    template <class T>
    static constexpr uint8_t HooksOf() {
        return (std::is_same_v<decltype(&T::Update), void (Component::*)()> ? 0 : kUpdateHook) |
               (std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()> ? 0 : kLateHook) |
               (std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()> ? 0 : kFixedHook);
    }
};

/// Gives a component type its Clone: `class Foo : public engine::Cloneable<Foo> {…}`.
template <class Self, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

}  // namespace engine
