#pragma once
// The world: every scene object, the frame loop, time, input, scenes and the engine services.
// Everything runs on one thread; callbacks happen inside World::Frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/delayed_calls.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/routine_scheduler.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/subsystem.h"
#include "engine/scene/time.h"

namespace engine {

/// Maps originals to copies while an object is copied; see Component::RemapRefs.
class RefRemap {
public:
    template <class T>
    void Apply(Ref<T>& ref) const {
        if (Object* copy = Find(ref.get()))
            ref = Ref<T>(static_cast<T*>(copy));
    }
    Object* Find(const Object* original) const {
        auto it = pairs_.find(original);
        return it != pairs_.end() ? it->second : nullptr;
    }
    void Add(const Object* original, Object* copy) { pairs_[original] = copy; }

private:
    std::unordered_map<const Object*, Object*> pairs_;
};

/// A world's live components of one type, in the order they went live. Components leave it as a
/// hole, closed up before the list is next read or once holes are half of it: tearing down a
/// scene otherwise searched and shifted the list for each component.
struct LiveList {
    std::vector<Component*> items;
    size_t holes = 0;
    void Add(Component& c);
    void Remove(Component& c);
    void CloseUp();
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Objects ---
    GameObject& CreateObject(std::string name = "GameObject", GameObject* parent = nullptr);
    /// Copies `original` with its children and components (a template) under `parent`.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// Destroys the object and its children at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    /// Destroys at once; for tests and teardown. From inside a hook (a frame, a physics step, a
    /// callback) it logs an error and waits like Destroy instead.
    void DestroyImmediate(GameObject& object);
    /// Keeps this object's root across scene loads.
    void DontDestroyOnLoad(GameObject& object);
    /// Changes whenever an object or a component is added, marked for destruction or destroyed,
    /// or an object changes parent: what a search of a hierarchy found holds until then.
    uint64_t hierarchy_version() const { return hierarchy_version_; }

    /// First component of type T in the scene on a shown object (hidden ones when asked).
    template <class T>
    T* FindFirst(bool include_inactive = false) const {
        for (auto& o : objects_) {
            if (!o || o->destroy_pending_ || (!include_inactive && !o->active_in_hierarchy_))
                continue;
            if (T* t = o->FirstOf<T>())
                return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool include_inactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (!o || o->destroy_pending_ || (!include_inactive && !o->active_in_hierarchy_))
                continue;
            for (T* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    /// Live components (awoken, enabled, on a shown object) whose type is exactly T, in the order
    /// they went live. Cheap enough for every frame, unlike FindAll.
    template <class T>
    const std::vector<Component*>& LiveOfType() const {
        static const std::vector<Component*> none;
        auto it = live_by_type_.find(std::type_index(typeid(T)));
        if (it == live_by_type_.end())
            return none;
        it->second.CloseUp();
        return it->second.items;
    }
    /// First shown object with this name, or null.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    /// Every object, in creation order; slots of objects being destroyed read null until the
    /// destruction returns.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    /// While a batch is open, new components wait with Awake/OnEnable until it closes, so a
    /// builder can set their fields first. Scene loads and Instantiate open one themselves.
    class BuildBatch {
    public:
        explicit BuildBatch(World& w) : world_(w) { ++world_.batch_depth_; }
        ~BuildBatch() { world_.CloseBatch(); }
        BuildBatch(const BuildBatch&) = delete;
        BuildBatch& operator=(const BuildBatch&) = delete;

    private:
        World& world_;
    };

    // --- Loop ---
    /// Runs one frame of `real_dt` real seconds.
    void Frame(float real_dt);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Layers& layers() { return layers_; }
    const Layers& layers() const { return layers_; }
    RoutineScheduler& routines() { return routines_; }
    DelayedCalls& delayed_calls() { return delayed_calls_; }
    void SetAppPaused(bool paused);
    void SetAppFocused(bool focused);
    void RequestQuit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }
    /// False when no frame of this world will ever be seen (a headless run that takes no
    /// picture): work that only feeds what is drawn may be left out. Gameplay never reads it.
    bool shows_pictures = true;

    // --- Scenes ---
    SceneManager& scenes() { return scenes_; }
    /// Loads the scene at the end of this frame; false (and an error line) if it does not exist.
    bool LoadScene(int index);
    /// Loads the scene over the next frames; null (and an error line) if it does not exist.
    std::shared_ptr<SceneLoad> LoadSceneAsync(int index);

    // --- Services, chosen once at start-up ---
    /// Hands the world a service; Subsystems join the frame loop in the order provided.
    template <class T>
    T& Provide(std::unique_ptr<T> service) {
        T& ref = *service;
        Subsystem* sub = nullptr;
        if constexpr (std::is_base_of_v<Subsystem, T>)
            sub = service.get();
        services_.push_back(
            {&ServiceKey<T>::key, service.get(), std::shared_ptr<void>(std::move(service))});
        if (sub)
            subsystems_.push_back(sub);
        return ref;
    }
    /// The service of interface T, or null when none was provided.
    template <class T>
    T* Get() const {
        for (auto& s : services_)
            if (s.key == &ServiceKey<T>::key)
                return static_cast<T*>(s.ptr);
        return nullptr;
    }

private:
    friend class GameObject;
    friend class Component;
    template <class T>
    struct ServiceKey {
        static constexpr char key = 0;
    };
    struct Service {
        const void* key;
        void* ptr;
        std::shared_ptr<void> owner;
    };

    /// Held while hooks may run: a Destroy then waits instead of freeing an object mid-call.
    struct Busy {
        explicit Busy(World& w) : world(w) { ++world.busy_; }
        ~Busy() {
            if (--world.busy_ == 0)
                world.SettleAfterHooks();
        }
        World& world;
    };
    void SettleAfterHooks();
    void Activate(GameObject& object);
    void Deactivate(GameObject& object);
    void Wake(Component& c);
    void GoLive(Component& c);
    void GoDormant(Component& c);
    void CloseBatch();
    void FlushStarts();
    void CompactUpdateList();
    void ProcessDestroys();
    void DestroyNow(GameObject& object);
    void DestroyTree(GameObject& object);
    void CompactObjects();
    void DestroyComponentNow(Component& c);
    void ProcessSceneLoad();
    void UnloadScene();
    void BuildScene(int index);
    GameObject& CopyTree(const GameObject& original, GameObject* parent, RefRemap& remap,
                         std::vector<GameObject*>& copies);
    /// Calls fn on every live, started component with `hook`; ones that went live during the
    /// pass wait.
    template <class Fn>
    void ForEachLive(uint8_t hook, Fn fn) {
        for (size_t i = 0, n = update_list_.size(); i < n; ++i) {
            const UpdateEntry e = update_list_[i];
            if ((e.hooks & hook) && e.component && e.component->started_)
                fn(*e.component);
        }
    }

    Time time_;
    Input input_;
    Layers layers_;
    SceneManager scenes_;
    RoutineScheduler routines_{time_};
    DelayedCalls delayed_calls_{time_};
    std::vector<Service> services_;
    std::vector<Subsystem*> subsystems_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    int destroying_ = 0;  // DestroyNow depth: objects_ closes up its emptied slots at 0
    // The hooks ride along so a pass passes over components without its hook untouched.
    struct UpdateEntry {
        Component* component;
        uint8_t hooks;
    };
    std::vector<UpdateEntry> update_list_;
    mutable std::unordered_map<std::type_index, LiveList> live_by_type_;
    // The same lists by type_info: a component going live looks its list up without hashing its
    // type's name (the map's nodes never move); one going dormant keeps a pointer to its own.
    std::unordered_map<const std::type_info*, LiveList*> live_list_of_;
    bool update_list_dirty_ = false;
    std::vector<Ref<Component>> pending_start_;
    std::vector<Ref<GameObject>> batch_objects_;
    int batch_depth_ = 0;
    std::vector<Ref<GameObject>> destroy_queue_;
    std::vector<Ref<Component>> component_destroy_queue_;
    bool quit_requested_ = false;
    bool in_frame_ = false;
    int busy_ = 0;
    uint64_t hierarchy_version_ = 1;
};

/// The single-instance pattern: publish `self` in `instance` and keep it across scene loads;
/// a later duplicate destroys its own object. Returns false for a duplicate.
template <class T>
bool PublishSingleInstance(Ref<T>& instance, T& self) {
    if (instance && instance.get() != &self) {
        self.world().Destroy(self.game_object());
        return false;
    }
    instance = &self;
    self.world().DontDestroyOnLoad(self.game_object());
    return true;
}

}  // namespace engine
