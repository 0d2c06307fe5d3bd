/*
 * Owns the game objects, takes their components from Awake to OnDestroy, runs the frame and swaps
 * scenes. A component passes through Wake() and GoLive() into the live lists and pending_start_,
 * FlushStarts() calls its Start(), and GoDormant() takes it out again. While busy_ is above zero,
 * Destroy() and LoadScene() only leave a request, because running hooks may still use the objects;
 * ProcessDestroys() and ProcessSceneLoad() carry it out later. Slots of removed objects and
 * components are emptied first and closed up afterwards, so the indices held elsewhere stay right.
 */
#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/log.h"

namespace engine {

World::World() = default;

World::~World() {
    // Components may still reach services in OnDisable/OnDestroy: objects go first.
    ++busy_;
    // With this and busy_ held, a Destroy() from these last hooks is queued and not carried out.
    // Raising destroying_ below keeps DestroyNow() from compacting objects_ after each root.
    in_frame_ = true;
    destroy_queue_.clear();
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->transform().parent())
            roots.push_back(o.get());
    ++destroying_;
    for (GameObject* r : roots) DestroyNow(*r);
    objects_.clear();
    while (!services_.empty()) services_.pop_back();
}

// --- Objects -------------------------------------------------------------------

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    ++hierarchy_version_;
    if (parent) {
        // Linked directly, without SetParent: a new object cannot close a cycle and has no pose to
        // keep, and its transform starts out dirty.
        ref.transform_.parent_ = parent;
        parent->transform_.children_.push_back(&ref);
        ref.active_in_hierarchy_ = parent->active_in_hierarchy_;
    }
    // The object's slot in objects_, by which DestroyTree() finds it without a search.
    // CompactObjects() rewrites it when slots move.
    object->world_index_ = objects_.size();
    objects_.push_back(std::move(object));
    return ref;
}

// Goes parent first, so each copied child has a copied parent to hang under. remap collects the
// old and new pairs; references are left alone here, as they may point to a part of the tree not
// copied yet.
GameObject& World::CopyTree(const GameObject& original, GameObject* parent, RefRemap& remap,
                            std::vector<GameObject*>& copies) {
    GameObject& copy = CreateObject(original.name, parent);
    copy.tag = original.tag;
    copy.layer = original.layer;
    copy.active_self_ = original.active_self_;
    copy.active_in_hierarchy_ = original.active_self_ && (!parent || parent->active_in_hierarchy_);
    copy.transform_.SetLocalPosition(original.transform_.local_position());
    copy.transform_.SetLocalRotation(original.transform_.local_rotation());
    copy.transform_.SetLocalScale(original.transform_.local_scale());
    remap.Add(&original, &copy);
    copies.push_back(&copy);
    for (auto& c : original.components_) {
        if (c->destroy_pending_)
            continue;
        std::unique_ptr<Component> clone = c->Clone();
        remap.Add(c.get(), clone.get());
        copy.Attach(std::move(clone));
    }
    for (GameObject* child : original.transform_.children_)
        if (!child->destroy_pending_)
            CopyTree(*child, &copy, remap, copies);
    return copy;
}

GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
    // Held to the end of the function: while a batch is open Wake() only notes the owner, so it
    // runs no Awake() before the pose is set and the references are remapped.
    BuildBatch batch(*this);
    RefRemap remap;
    std::vector<GameObject*> copies;
    GameObject& copy = CopyTree(original, parent, remap, copies);
    copy.name = original.name + "(Clone)";
    // Keep the original's world pose when the copy lands under a different parent.
    if (parent != original.transform_.parent()) {
        // Position and rotation are carried over, scale is not: the copy has the original's local
        // scale, so its world size follows the new parent.
        copy.transform_.SetPositionAndRotation(original.transform_.position(),
                                               original.transform_.rotation());
    }
    for (GameObject* o : copies)
        for (auto& c : o->components_) c->RemapRefs(remap);
    return copy;
}

void World::Destroy(GameObject& object) {
    if (object.destroy_pending_)
        return;
    ++hierarchy_version_;
    // The whole subtree is flagged at once, so Find() and the tag lookups skip it from now on,
    // though the objects live until the queue is processed. The top object alone is queued;
    // DestroyTree() takes the rest along.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroy_pending_ = true;
        for (GameObject* c : o->transform_.children_) stack.push_back(c);
    }
    destroy_queue_.push_back(&object);
    if (busy_ == 0)
        ProcessDestroys();
}

void World::Destroy(Component& component) {
    if (component.destroy_pending_)
        return;
    component.destroy_pending_ = true;
    ++hierarchy_version_;
    component_destroy_queue_.push_back(&component);
    if (busy_ == 0)
        ProcessDestroys();
}

void World::DestroyImmediate(GameObject& object) {
    // Inside a hook the object (or its caller) may be mid-call: it waits like Destroy does.
    if (busy_ > 0)
        Log::Error("DestroyImmediate of \"" + object.name +
                   "\" from inside a hook: destroyed when the hooks return");
    Destroy(object);
}

void World::DontDestroyOnLoad(GameObject& object) {
    // UnloadScene() reads this flag on roots alone, so setting it on an object with a parent would
    // not keep it.
    object.transform_.root()->survives_scene_load_ = true;
}

GameObject* World::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o && o->name == name && o->active_in_hierarchy_ && !o->destroy_pending_)
            return o.get();
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o && o->tag == tag && o->active_in_hierarchy_ && !o->destroy_pending_)
            return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && o->tag == tag && o->active_in_hierarchy_ && !o->destroy_pending_)
            out.push_back(o.get());
    return out;
}

// --- Lifecycle -------------------------------------------------------------------

void World::SettleAfterHooks() {
    // Within a frame the queues wait for the ProcessDestroys() near its end; outside one they are
    // emptied here.
    if (!in_frame_ && (!destroy_queue_.empty() || !component_destroy_queue_.empty()))
        ProcessDestroys();
}

void World::Wake(Component& c) {
    Busy busy(*this);
    if (batch_depth_ > 0) {
        // Added once per component, so an object with three components is listed three times.
        // CloseBatch() tests each component's state, so the repeats do nothing.
        batch_objects_.push_back(c.owner_);
        return;
    }
    if (!c.awoken_) {
        // Set before the call, so a Wake() reached from inside Awake() does not run it twice. The
        // test that follows comes after the hook because Awake() may disable, hide or destroy the
        // component.
        c.awoken_ = true;
        c.Awake();
    }
    if (c.enabled_ && !c.destroy_pending_ && c.owner_->active_in_hierarchy_)
        GoLive(c);
}

void World::GoLive(Component& c) {
    if (c.live_)
        return;
    Busy busy(*this);
    c.live_ = true;
    if (c.frame_hooks_) {
        c.update_index_ = static_cast<int>(update_list_.size());
        update_list_.push_back({&c, c.frame_hooks_});
    }
    // Looked up by type_info address first, which is cheap. One type can have several such
    // addresses, so a miss goes through type_index, which compares them as equal and leads to the
    // same list.
    LiveList*& list = live_list_of_[&typeid(c)];
    if (!list)
        list = &live_by_type_[std::type_index(typeid(c))];
    list->Add(c);
    c.OnEnable();
    // Queued even if OnEnable() turned the component off again, since FlushStarts() checks. Going
    // off and on before the first Start() queues it twice, and started_ stops the second run.
    if (!c.started_)
        pending_start_.push_back(&c);
}

void World::GoDormant(Component& c) {
    if (!c.live_)
        return;
    Busy busy(*this);
    c.live_ = false;
    // Emptied, not erased: erasing would shift the later entries and make their update_index_
    // wrong. CompactUpdateList() drops the gaps.
    if (c.update_index_ >= 0 && c.update_index_ < static_cast<int>(update_list_.size()))
        update_list_[c.update_index_] = {nullptr, 0};
    c.update_index_ = -1;
    update_list_dirty_ = true;
    c.live_list_->Remove(c);
    c.OnDisable();
}

void LiveList::Add(Component& c) {
    c.live_list_ = this;
    c.live_slot_ = items.size();
    items.push_back(&c);
}

// Leaves a hole, and packs the list once holes pass half of it. With 4 items the first two
// removals leave holes, as 2 and 4 are not above 4; the third gives 6 and packs the one item left.
void LiveList::Remove(Component& c) {
    if (c.live_slot_ >= items.size() || items[c.live_slot_] != &c)
        return;
    items[c.live_slot_] = nullptr;
    if (++holes * 2 > items.size())
        CloseUp();
}

void LiveList::CloseUp() {
    if (holes == 0)
        return;
    size_t out = 0;
    for (Component* c : items)
        if (c) {
            c->live_slot_ = out;
            items[out++] = c;
        }
    items.resize(out);
    holes = 0;
}

// A child switched off itself stays hidden, and its subtree with it. Parents are listed before
// their children and so wake first.
static void CollectTurningOn(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (GameObject* child : o.transform().children())
        if (child->active_self())
            CollectTurningOn(*child, out);
}

void World::Activate(GameObject& object) {
    Busy busy(*this);
    std::vector<GameObject*> changed;
    CollectTurningOn(object, changed);
    // Flags first, so hooks see the whole subtree shown.
    for (GameObject* o : changed) o->active_in_hierarchy_ = true;
    for (GameObject* o : changed) {
        if (!o->active_in_hierarchy_)
            continue;  // a hook hid it again
        // By index, with the size read each time, because a hook may add components and move the
        // vector's storage.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (!c.destroy_pending_)
                Wake(c);
        }
    }
}

void World::Deactivate(GameObject& object) {
    Busy busy(*this);
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->active_in_hierarchy_)
            continue;
        changed.push_back(o);
        for (GameObject* child : o->transform_.children_) stack.push_back(child);
    }
    for (GameObject* o : changed) o->active_in_hierarchy_ = false;
    for (GameObject* o : changed)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            GoDormant(c);
            // A hidden object's routines end, as they would if it were destroyed.
            routines_.StopAll(c);
        }
}

// Closing an inner batch does nothing more; the outermost one wakes what was noted. The list is
// swapped out first, so a batch opened by a hook fills a new one.
void World::CloseBatch() {
    if (--batch_depth_ > 0)
        return;
    Busy busy(*this);
    std::vector<Ref<GameObject>> objects;
    objects.swap(batch_objects_);
    for (auto& ref : objects) {
        GameObject* o = ref.get();
        if (!o || o->destroy_pending_ || !o->active_in_hierarchy_)
            continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (!c.destroy_pending_ && (!c.awoken_ || (c.enabled_ && !c.live_)))
                Wake(c);
        }
    }
}

void World::FlushStarts() {
    Busy busy(*this);
    // Start() may make further components live; they land at the end and are started in the same
    // pass. One that is not live is dropped with started_ still false, so GoLive() queues it
    // again.
    for (size_t i = 0; i < pending_start_.size(); ++i) {
        Component* c = pending_start_[i].get();
        if (!c || !c->live_ || c->started_)
            continue;
        c->started_ = true;
        c->Start();
    }
    pending_start_.clear();
}

void World::CompactUpdateList() {
    if (!update_list_dirty_)
        return;
    update_list_dirty_ = false;
    // Keeps the update order and renumbers update_index_, which GoDormant() uses to find its
    // entry.
    size_t out = 0;
    for (size_t i = 0; i < update_list_.size(); ++i) {
        const UpdateEntry e = update_list_[i];
        if (!e.component)
            continue;
        e.component->update_index_ = static_cast<int>(out);
        update_list_[out++] = e;
    }
    update_list_.resize(out);
}

// A live component gets OnDisable() before OnDestroy(), and one that never awoke gets no
// OnDestroy(). Delayed calls are cancelled here but not in Deactivate(), which ends routines
// alone.
void World::DestroyComponentNow(Component& c) {
    GoDormant(c);
    routines_.StopAll(c);
    delayed_calls_.CancelAll(c);
    if (c.awoken_)
        c.OnDestroy();
}

void World::DestroyNow(GameObject& object) {
    // Counts nested teardowns: slots in objects_ must not shift while one is under way, so the
    // outermost call compacts.
    ++destroying_;
    DestroyTree(object);
    if (--destroying_ == 0)
        CompactObjects();
}

void World::DestroyTree(GameObject& object) {
    // A copy, because each child erases itself from children_ as it goes.
    const std::vector<GameObject*> children = object.transform_.children_;
    // The children go first to last; the list is turned round so each, as it goes, is the last
    // one left: erasing the first of a wide parent's children moved every other one.
    std::reverse(object.transform_.children_.begin(), object.transform_.children_.end());
    for (GameObject* child : children) DestroyTree(*child);
    ++hierarchy_version_;
    object.destroy_pending_ = true;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        c.destroy_pending_ = true;
        DestroyComponentNow(c);
    }
    if (GameObject* parent = object.transform_.parent_) {
        // A dying parent's children are found at the end of its list; a lone object, anywhere.
        auto& siblings = parent->transform_.children_;
        // Children A, B, C have been turned round to C, B, A, so A goes first and is found at once
        // from the back. erase needs a forward iterator, and next(it).base() is the one to the
        // same element.
        if (auto it = std::find(siblings.rbegin(), siblings.rend(), &object); it != siblings.rend())
            siblings.erase(std::next(it).base());
    }
    object.transform_.parent_ = nullptr;
    // Its slot empties now and the list closes up once the whole tree is gone: erasing each
    // object on its own made tearing down a large scene quadratic.
    size_t slot = object.world_index_;
    if (slot < objects_.size() && objects_[slot].get() == &object) {
        // The slot is empty before the object's destructor runs at the end of this block. From
        // then on the reference passed in dangles and must not be used.
        std::unique_ptr<GameObject> doomed = std::move(objects_[slot]);
    }
}

void World::CompactObjects() {
    // [A, empty, B] becomes [A, B], with B's world_index_ now 1. The order is kept, so Find()
    // still picks the same one of several matches.
    size_t out = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i])
            continue;
        objects_[i]->world_index_ = out;
        if (out != i)
            objects_[out] = std::move(objects_[i]);
        ++out;
    }
    objects_.resize(out);
}

void World::ProcessDestroys() {
    Busy busy(*this);
    // OnDestroy may destroy more; keep going until both queues are empty.
    while (!destroy_queue_.empty() || !component_destroy_queue_.empty()) {
        // Swapped out, since hooks may queue more while this lot is walked. A Ref comes back null
        // when its component has already gone, for instance with its object.
        std::vector<Ref<Component>> components;
        components.swap(component_destroy_queue_);
        for (auto& ref : components) {
            Component* c = ref.get();
            if (!c)
                continue;
            DestroyComponentNow(*c);
            ++c->owner_->component_version_;
            auto& list = c->owner_->components_;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        std::vector<Ref<GameObject>> objects;
        objects.swap(destroy_queue_);
        for (auto& ref : objects)
            if (GameObject* o = ref.get())
                DestroyNow(*o);
    }
    CompactUpdateList();
}

// --- Loop -------------------------------------------------------------------------

void World::Frame(float real_dt) {
    Busy busy(*this);
    in_frame_ = true;
    if (!(real_dt >= 0))
        real_dt = 0;  // NaN or negative clocks count as no time
    ++time_.frame_count_;
    time_.unscaled_delta_ = real_dt;
    time_.unscaled_time_ += real_dt;
    // A NaN or infinite scale stops game time, and a negative one counts as 0. The cap applies
    // before the scale: a 0.5 s frame with max_delta 0.1 and scale 2 gives a delta of 0.2, while
    // the unscaled clock gets the full 0.5.
    float scale = std::isfinite(time_.time_scale) ? std::max(0.0f, time_.time_scale) : 0.0f;
    time_.delta_ = std::min(real_dt, time_.max_delta) * scale;
    time_.time_ += time_.delta_;

    input_.BeginFrame();
    for (Subsystem* s : subsystems_) s->BeginFrame();
    input_.Settle(real_dt);

    FlushStarts();
    float step = time_.fixed_delta;
    if (step > 0 && std::isfinite(step)) {
        time_.accumulator_ += time_.delta_;
        int steps = 0;
        // From an empty accumulator, a step of 0.02 and a delta of 0.05 run two steps and carry
        // 0.01 into the next frame. The 1e-7 lets a sum that rounding left just short still count
        // as a step; the clamp after the loop removes the tiny negative rest this can leave.
        while (time_.accumulator_ + 1e-7 >= step) {
            if (steps == time_.max_steps_per_frame) {
                time_.accumulator_ = 0;  // drop the rest of a long hitch
                break;
            }
            time_.in_physics_step_ = true;
            // Repeated in each step, so a component that went live in an earlier one gets Start()
            // before its first FixedUpdate(). The call after the loop does the same for Update().
            FlushStarts();
            ForEachLive(Component::kFixedHook, [](Component& c) { c.FixedUpdate(); });
            for (Subsystem* s : subsystems_) s->PhysicsStep(step);
            routines_.ResumePhysicsStep();
            time_.in_physics_step_ = false;
            time_.accumulator_ -= step;
            ++steps;
        }
        time_.accumulator_ = std::max(0.0, time_.accumulator_);
    } else {
        time_.accumulator_ = 0;  // a step length of 0 freezes physics
    }

    FlushStarts();
    ForEachLive(Component::kUpdateHook, [](Component& c) { c.Update(); });
    // Routines and delayed calls come between Update() and LateUpdate(), so the late hooks see
    // what they changed.
    routines_.ResumeFrame();
    delayed_calls_.Fire();
    ForEachLive(Component::kLateHook, [](Component& c) { c.LateUpdate(); });
    for (Subsystem* s : subsystems_) s->LateFrame();
    // A loop of its own: every subsystem has finished LateFrame() before the first one renders.
    for (Subsystem* s : subsystems_) s->Render();
    routines_.ResumeEndOfFrame();

    // Both wait until the frame's hook walks are over, as they remove objects and components those
    // walks visit.
    ProcessDestroys();
    ProcessSceneLoad();
    in_frame_ = false;
}

// Every live component hears these, frame hooks or not; they are rare, so a walk is fine.
template <class Fn>
static void ForEachLiveComponent(const std::vector<std::unique_ptr<GameObject>>& objects, Fn fn) {
    // A snapshot of Refs, since a hook may create or destroy objects and change objects_ during
    // the walk. Components destroyed meanwhile are skipped.
    std::vector<Ref<Component>> live;
    for (auto& o : objects)
        if (o)
            for (auto& c : o->components())
                if (c->is_active_and_enabled())
                    live.emplace_back(c.get());
    for (auto& ref : live)
        if (Component* c = ref.get())
            fn(*c);
}

void World::SetAppPaused(bool paused) {
    Busy busy(*this);
    ForEachLiveComponent(objects_, [paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::SetAppFocused(bool focused) {
    Busy busy(*this);
    ForEachLiveComponent(objects_, [focused](Component& c) { c.OnApplicationFocus(focused); });
}

// --- Scenes ----------------------------------------------------------------------

bool World::LoadScene(int index) {
    if (!scenes_.Has(index)) {
        Log::Error("Scene " + std::to_string(index) + " is not in the build");
        return false;
    }
    // Replaces a load still pending. With frames_left_ at 0 the next ProcessSceneLoad() does it:
    // the one below if nothing is busy, else the one at the end of the frame. Returning true means
    // accepted, not loaded.
    scenes_.pending_ = index;
    scenes_.frames_left_ = 0;
    scenes_.pending_load_ = std::make_shared<SceneLoad>();
    scenes_.pending_load_->index = index;
    if (busy_ == 0)
        ProcessSceneLoad();
    return true;
}

std::shared_ptr<SceneLoad> World::LoadSceneAsync(int index) {
    if (!scenes_.Has(index)) {
        Log::Error("Scene " + std::to_string(index) + " is not in the build");
        return nullptr;
    }
    scenes_.pending_ = index;
    // The next two ProcessSceneLoad() calls just add 0.45 each to progress, up to 0.9; the third
    // swaps the scenes.
    scenes_.frames_left_ = 2;
    scenes_.pending_load_ = std::make_shared<SceneLoad>();
    scenes_.pending_load_->index = index;
    return scenes_.pending_load_;
}

void World::ProcessSceneLoad() {
    if (scenes_.pending_ < 0)
        return;
    Busy busy(*this);
    // Keeps the handle alive past the reset below. The pending fields are cleared before unloading
    // and building, so a load requested by a hook or the builder meanwhile is kept for a later
    // call.
    auto load = scenes_.pending_load_;
    if (scenes_.frames_left_ > 0) {
        --scenes_.frames_left_;
        load->progress = std::min(0.9f, load->progress + 0.45f);
        return;
    }
    int index = scenes_.pending_;
    scenes_.pending_ = -1;
    scenes_.pending_load_.reset();
    UnloadScene();
    BuildScene(index);
    load->progress = 1;
    load->is_done = true;
}

void World::UnloadScene() {
    // Roots are flagged and queued here and destroyed after the loop, as destroying them inside it
    // would change objects_ under the walk. Those already pending are in the queue.
    for (auto& o : objects_)
        if (o && !o->transform_.parent_ && !o->survives_scene_load_ && !o->destroy_pending_) {
            std::vector<GameObject*> stack{o.get()};
            while (!stack.empty()) {
                GameObject* x = stack.back();
                stack.pop_back();
                x->destroy_pending_ = true;
                for (GameObject* c : x->transform_.children_) stack.push_back(c);
            }
            ++hierarchy_version_;
            destroy_queue_.push_back(o.get());
        }
    ProcessDestroys();
}

void World::BuildScene(int index) {
    scenes_.active_ = index;
    time_.level_load_time_ = time_.time_;
    // Open until the builder returns, so Awake() hooks held back by it find the whole scene built,
    // with active_ and the load time already set.
    BuildBatch batch(*this);
    scenes_.scenes_[index].builder(*this);
}

}  // namespace engine
