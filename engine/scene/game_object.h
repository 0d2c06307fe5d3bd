#pragma once
// Scene objects: a name, a tag, a layer, a transform, components, and a shown flag.
// Objects are owned by their world; create them with World::CreateObject.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

namespace engine {

class World;

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;
    // A transform is cache-line aligned, and glibc's aligned allocation costs several plain ones:
    // an object takes a plain block with room to line itself up in.
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* object, std::align_val_t align) noexcept;

    std::string name;
    std::string tag = "Untagged";
    /// Layer index 0 … 31.
    int layer = 0;

    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// Own shown flag.
    bool active_self() const { return active_self_; }
    /// Shown, and every ancestor shown.
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    /// Shows or hides this object; enabled/disabled hooks run on the components that change.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    /// Marked for destruction at the end of this frame.
    bool destroy_pending() const { return destroy_pending_; }

    /// Adds a component constructed from `args`. On a shown object outside a build batch its
    /// Awake and OnEnable run before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        static_cast<Component*>(component.get())->frame_hooks_ = Component::HooksOf<T>();
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        // Components are looked up by type every frame; the answer holds until the list changes.
        const std::type_info* type = &typeid(T);
        for (const Lookup& l : lookups_)
            if (l.type == type) {
                if (l.version == component_version_ &&
                    !(l.component && l.component->destroy_pending_))
                    return static_cast<T*>(l.found);
                break;
            }
        for (auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !c->destroy_pending_) {
                Remember(type, c.get(), t);
                return t;
            }
        Remember(type, nullptr, nullptr);
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !c->destroy_pending_)
                out.push_back(t);
        return out;
    }
    /// `c` as a T, or null. A final T is told by its exact type: a failed dynamic_cast walks
    /// the whole class chain, and a search of the scene fails on nearly every component.
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    /// This object first, then its descendants depth-first; hidden ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_)
            return nullptr;
        if (auto* t = GetComponent<T>())
            return t;
        for (GameObject* child : transform_.children())
            if (auto* t = child->GetComponentInChildren<T>(include_inactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, include_inactive);
        return out;
    }
    /// This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->transform_.parent())
            if (auto* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Changes whenever a component is added to or removed from this object.
    uint32_t component_version() const { return component_version_; }
    /// Calls operation `name` on every component that has it; false when none has.
    bool SendMessage(std::string_view name);

private:
    friend class World;
    friend class Component;
    friend class Transform;
    void OnParentChanged();
    void Attach(std::unique_ptr<Component> component);
    /// The first component that is a T and not being destroyed; unlike GetComponent, remembers
    /// nothing (a search of the whole scene would leave an answer on every object).
    template <class T>
    T* FirstOf() const {
        for (auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !c->destroy_pending_)
                return t;
        return nullptr;
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy_)
            return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (GameObject* child : transform_.children())
            child->CollectInChildren(out, include_inactive);
    }

    World* world_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroy_pending_ = false;
    bool survives_scene_load_ = false;
    uint32_t component_version_ = 0;
    // GetComponent's answers, per type, at the component_version_ they were found at.
    struct Lookup {
        const std::type_info* type;
        Component* component;
        void* found;  // the component as the type asked for
        uint32_t version;
    };
    void Remember(const std::type_info* type, Component* component, void* found) const;
    mutable std::vector<Lookup> lookups_;
    size_t world_index_ = 0;  // its slot in the world's object list
};

/// Shows or hides `object` when the reference is set: an empty reference, or one to a destroyed
/// object, is left alone (the HUD's and the races' optional panels).
inline void Show(const Ref<GameObject>& object, bool shown) {
    if (object)
        object->SetActive(shown);
}

}  // namespace engine
