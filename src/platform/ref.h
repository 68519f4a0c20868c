#pragma once
// Weak handles between scene objects and components.
//
// Every scene object and component has an entry in the object table: an index
// and the generation of that entry. A Ref<T> is the pair (8 bytes, no allocation,
// no count): it reads as null as soon as the target has been destroyed, because
// destroying it moves its entry to the next generation. A new object that takes a
// freed entry, or a freed address, is never taken for the old one. Game code asks
// "is this piece still there?" through a Ref and never keeps a raw pointer across
// a wait or a frame.
//
// Reading a handle (get, ->, bool) needs the definition of T where it is read: a
// header that only declares T reads its handles in a .cpp file.
//
// The table belongs to the thread that creates the objects (the game loop's); a
// handle is resolved on that thread. Its identities are all that two runtimes on
// one thread share.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace tav {

class Object;

// An object's identity: its entry in the table and that entry's generation.
struct ObjectId {
    uint32_t index = 0;       // 0: no object
    uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
    uint64_t Key() const { return (uint64_t{index} << 32) | generation; }
};

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;  // null once the object is destroyed
    uint32_t generation = 0;
    uint32_t nextFree = 0;
};
// The calling thread's table (constant-initialised, so reading it is one access).
inline thread_local ObjectSlot* t_objectSlots = nullptr;
inline thread_local uint32_t t_objectSlotCount = 0;

ObjectId AllocateObjectId(Object& object);
void FreeObjectId(ObjectId id);
size_t ObjectSlotsInUse();

inline Object* ResolveObject(ObjectId id) {
    if (id.index == 0 || id.index >= t_objectSlotCount) return nullptr;
    const ObjectSlot& s = t_objectSlots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}
}  // namespace detail

// Base of everything a Ref can point at.
class Object {
public:
    Object() : id_(detail::AllocateObjectId(*this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { Retire(); }

    ObjectId objectId() const { return id_; }
    // True once the runtime has destroyed the object (its memory may still be
    // alive during the destruction itself).
    bool IsDestroyed() const { return destroyed_; }

private:
    friend class Runtime;
    // Every handle to the object reads as null from now on.
    void Retire() {
        if (destroyed_) return;
        destroyed_ = true;
        detail::FreeObjectId(id_);
    }

    ObjectId id_;
    bool destroyed_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : id_(other.id()) {}

    T* get() const {
        Object* o = detail::ResolveObject(id_);
        return o ? static_cast<T*>(static_cast<std::conditional_t<std::is_const_v<T>, const Object, Object>*>(o))
                 : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return detail::ResolveObject(id_) != nullptr; }

    void Reset(T* target = nullptr) {
        if (target && !target->IsDestroyed())
            id_ = target->objectId();
        else
            id_ = {};
    }

    // Identity of the target, also after it died: two handles are equal when they
    // were made for the same object.
    bool SameAs(const Ref& o) const { return id_ == o.id_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

// Ordering by identity, for maps keyed by a piece.
struct RefLess {
    template <class T>
    bool operator()(const Ref<T>& a, const Ref<T>& b) const {
        return a.id().Key() < b.id().Key();
    }
};

}  // namespace tav
