/*
 * Keeps an object's effective shown state in step with its own flag and its parent's, and attaches
 * components to it. Real changes of that state go to the world, which is also told to wake a
 * component attached while the object is shown. Version counters record structural changes, so
 * cached component lookups can tell that they are stale.
 */
#include "engine/scene/game_object.h"

#include <cstdlib>
#include <memory>

#include "engine/scene/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string object_name)
    : name(std::move(object_name)), world_(&world), transform_(*this) {}

GameObject::~GameObject() = default;

static_assert(alignof(GameObject) > __STDCPP_DEFAULT_NEW_ALIGNMENT__);

void* GameObject::operator new(std::size_t size, std::align_val_t align) {
    const auto alignment = static_cast<std::size_t>(align);
    std::size_t room = size + alignment;
    // Aligning moves the object by at most alignment - 1 bytes, so this room suffices. With
    // alignment 64 and a block at 0x1010, the search starts at 0x1018, the object lands at 0x1040
    // and the block's start is stored at 0x1038.
    void* block = std::malloc(room + sizeof(void*));
    if (!block)
        throw std::bad_alloc();
    // The block's start is kept just before the object, for delete.
    void* object = static_cast<void**>(block) + 1;
    std::align(alignment, size, object, room);
    static_cast<void**>(object)[-1] = block;
    return object;
}

void GameObject::operator delete(void* object, std::align_val_t) noexcept {
    if (object)
        std::free(static_cast<void**>(object)[-1]);
}

void GameObject::SetActive(bool active) {
    if (active_self_ == active)
        return;
    active_self_ = active;
    GameObject* parent = transform_.parent();
    bool parent_shown = !parent || parent->active_in_hierarchy_;
    // Under a hidden parent only the flag is stored; OnParentChanged reads it when the object is
    // moved elsewhere.
    if (!parent_shown)
        return;  // effective state unchanged
    if (active)
        world_->Activate(*this);
    else
        world_->Deactivate(*this);
}

void GameObject::OnParentChanged() {
    // Counted before the early return, because the tree has changed even when this object's
    // visibility has not.
    ++world_->hierarchy_version_;
    GameObject* parent = transform_.parent();
    bool should = active_self_ && (!parent || parent->active_in_hierarchy_);
    if (should == active_in_hierarchy_)
        return;
    if (should)
        world_->Activate(*this);
    else
        world_->Deactivate(*this);
}

// Keeps one entry per type by overwriting the stale one. A null component records a miss, so
// repeated failed searches are answered from here too.
void GameObject::Remember(const std::type_info* type, Component* component, void* found) const {
    for (Lookup& l : lookups_)
        if (l.type == type) {
            l = {type, component, found, component_version_};
            return;
        }
    lookups_.push_back({type, component, found, component_version_});
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    ++component_version_;
    ++world_->hierarchy_version_;
    // Taken before the move empties the pointer. The component lives on the heap, so the reference
    // holds even if waking it adds more components and the list reallocates.
    Component& c = *component;
    components_.push_back(std::move(component));
    if (active_in_hierarchy_)
        world_->Wake(c);
}

bool GameObject::SendMessage(std::string_view operation) {
    bool any = false;
    // Index loop: an operation may add components.
    for (size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->destroy_pending_ && components_[i]->CallOperation(operation))
            any = true;
    return any;
}

}  // namespace engine
