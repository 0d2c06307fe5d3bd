#pragma once
// Weak references: every cross-object reference in the game is a Ref<T>, which reads as empty
// once the object it names has been destroyed. Nothing ever dangles.

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

/// Identity of a live object: a slot index and the generation that slot had when it was handed out.
struct ObjectId {
    uint32_t index = 0;  // 0 means none
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
};

class Object;

/// Slot table shared by every object of the process (the game runs on one thread).
class ObjectRegistry {
public:
    static ObjectId Register(Object* object);
    static void Unregister(ObjectId id);
    /// The live object with this id, or null.
    static Object* Lookup(ObjectId id) {
        if (id.index == 0 || id.index >= size_)
            return nullptr;
        const Slot& slot = table_[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& slots();
    static std::vector<uint32_t>& free_list();
    // The slots as Lookup reads them, kept by Register: every Ref read goes through here, and
    // the table's own accessor costs a call and an initialisation check each time. Constant
    // initialised, so a lookup before any object exists reads empty.
    static inline const Slot* table_ = nullptr;
    static inline uint32_t size_ = 0;
};

/// Anything a Ref can name. Copies get an identity of their own.
class Object {
public:
    Object() : id_(ObjectRegistry::Register(this)) {}
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { ObjectRegistry::Unregister(id_); }

    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

/// Weak handle to an Object of type T; empty when never set or once the object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id_(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
    Ref(T& object) : id_(static_cast<const Object&>(object).id()) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The object, or null once it has been destroyed.
    T* get() const { return static_cast<T*>(ObjectRegistry::Lookup(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return id_ == other.id_; }
    bool operator==(const T* other) const { return get() == other; }
    void reset() { id_ = {}; }
    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

}  // namespace engine
