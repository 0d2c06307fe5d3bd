/*
 * Hands out slot ids for objects and recycles freed slots, most recently freed first. The slot's
 * generation tells its successive holders apart.
 */
#include "engine/scene/handle.h"

namespace engine {

std::vector<ObjectRegistry::Slot>& ObjectRegistry::slots() {
    static std::vector<Slot> s(1);  // slot 0 is never handed out
    return s;
}

std::vector<uint32_t>& ObjectRegistry::free_list() {
    static std::vector<uint32_t> f;
    return f;
}

ObjectId ObjectRegistry::Register(Object* object) {
    auto& s = slots();
    auto& free = free_list();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.emplace_back();
        // Growing the vector may move its storage, so the pointer that Lookup reads must be
        // refreshed with the size.
        table_ = s.data();
        size_ = static_cast<uint32_t>(s.size());
    }
    s[index].object = object;
    return {index, s[index].generation};
}

void ObjectRegistry::Unregister(ObjectId id) {
    auto& s = slots();
    // A repeated call with the same id fails the generation test, so a slot cannot enter the free
    // list twice.
    if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation)
        return;
    s[id.index].object = nullptr;
    // A new generation makes every outstanding Ref to this slot read empty.
    if (++s[id.index].generation == 0)
        s[id.index].generation = 1;
    free_list().push_back(id.index);
}

}  // namespace engine
