#pragma once
// Weak handles between scene objects and components.
//
// Every scene object and component carries a life token. A Ref<T> keeps a weak
// link to the token next to the raw address, so it reads as null as soon as the
// target has been destroyed. Game code asks "is this piece still there?" through
// a Ref and never keeps a raw pointer across a wait or a frame.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

namespace tav {

struct LifeToken {};

// Base of everything a Ref can point at.
class Object {
public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
    // True once the runtime has destroyed the object (its memory may still be
    // alive during the destruction itself).
    bool IsDestroyed() const { return !life_; }

private:
    friend class Runtime;
    void KillLifeToken() { life_.reset(); }

    std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.get()), life_(other.token()) {
        if (!ptr_) life_.reset();
    }

    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        if (target && target->lifeToken())
            life_ = target->lifeToken();
        else {
            ptr_ = nullptr;
            life_.reset();
        }
    }

    // Identity of the target, also after it died: two handles are equal when they
    // were made for the same object.
    bool SameAs(const Ref& o) const {
        return ptr_ == o.ptr_ && !life_.owner_before(o.life_) && !o.life_.owner_before(life_);
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    const std::weak_ptr<LifeToken>& token() const { return life_; }
    // The address the handle was made for, alive or not (for ordering and hashing only).
    const void* address() const { return ptr_; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> life_;
};

// Ordering by identity, for maps keyed by a piece.
struct RefLess {
    template <class T>
    bool operator()(const Ref<T>& a, const Ref<T>& b) const {
        if (a.address() != b.address()) return std::less<const void*>()(a.address(), b.address());
        return a.token().owner_before(b.token());
    }
};

}  // namespace tav
