/*
 * Keeps typed entries in a hash map. Each getter goes through Find and then asks the variant for
 * exactly its own type, without converting: 3 written by SetInt reads as 0.0f through GetFloat.
 * The typed setters all end in Set, which replaces value and type together.
 */
#include "engine/platform/memory_store.h"

namespace engine {

const MemoryStore::Value* MemoryStore::Find(std::string_view name) const {
    auto it = entries_.find(name);
    return it != entries_.end() ? &it->second : nullptr;
}

int32_t MemoryStore::GetInt(std::string_view name) const {
    const Value* v = Find(name);
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : 0;
}

float MemoryStore::GetFloat(std::string_view name) const {
    const Value* v = Find(name);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : 0.0f;
}

std::string MemoryStore::GetString(std::string_view name) const {
    const Value* v = Find(name);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string();
}

void MemoryStore::Set(std::string_view name, Value value) {
    // Looking up first lets an overwrite reuse the stored key; a std::string is built only for a
    // new name.
    auto it = entries_.find(name);
    if (it != entries_.end())
        it->second = std::move(value);
    else
        entries_.emplace(std::string(name), std::move(value));
}

void MemoryStore::SetInt(std::string_view name, int32_t value) {
    Set(name, value);
}
void MemoryStore::SetFloat(std::string_view name, float value) {
    Set(name, value);
}
void MemoryStore::SetString(std::string_view name, std::string_view value) {
    Set(name, std::string(value));
}

}  // namespace engine
