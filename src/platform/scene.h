#pragma once
// Scene objects and components.

#include <algorithm>
#include <functional>
#include <type_traits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ref.h"
#include "platform/sequence.h"

namespace tav {

class Runtime;
class GameObject;

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};
struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
    Vec2 xy() const { return {x, y}; }
};

// Local transform relative to the parent: position, rotation about the view axis
// in degrees, a yaw (the house characters turn around), and scale.
struct Transform {
    Vec3 position;
    float rotation = 0;
    float yaw = 0;
    Vec2 scale{1, 1};
};

struct PointerEvent {
    Vec2 screen;  // pixels, origin top-left
    Vec2 world;   // world units, through the main camera
    // On a release: the object under the pointer (null over nothing). A backend that
    // cannot tell leaves overKnown false and the runtime fills in the object last
    // pressed or entered.
    Ref<GameObject> over;
    bool overKnown = false;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, and its object active in the hierarchy, and awake.
    bool isActiveAndEnabled() const { return live_; }

    // Lifecycle, in this order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Pointer events, on objects with a PointerTarget.
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}

    // Starts a timed sequence owned by this component's object; it runs at once up
    // to its first wait. Does nothing on an inactive object.
    SequenceHandle StartSequence(Sequence seq);
    void StopSequence(const SequenceHandle& h);
    void StopAllSequences();

    template <class T>
    T* GetComponent() const;

    enum FrameCall : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllFrameCalls = 7 };
    // Which of FixedUpdate, Update and LateUpdate a component class overrides: a
    // member inherited from Component itself has the type `void (Component::*)()`.
    template <class T>
    static constexpr uint8_t FrameCallsOf() {
        using Base = void (Component::*)();
        return (std::is_same_v<decltype(&T::FixedUpdate), Base> ? 0 : kFixedUpdate) |
               (std::is_same_v<decltype(&T::Update), Base> ? 0 : kUpdate) |
               (std::is_same_v<decltype(&T::LateUpdate), Base> ? 0 : kLateUpdate);
    }

private:
    friend class GameObject;
    friend class Runtime;
    GameObject* object_ = nullptr;
    uint8_t frameCalls_ = kAllFrameCalls;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;
    bool destroyed_ = false;
    bool queuedStart_ = false;
    int32_t slot_ = -1;  // index in the runtime's component list
    int32_t frameSlots_[3] = {-1, -1, -1};  // index in its FixedUpdate, Update and LateUpdate lists
    std::vector<std::shared_ptr<SequenceTask>> tasks_;
};

// A builder that fills a fresh object: adds components, children and their values.
class Template {
public:
    using Builder = std::function<void(GameObject&)>;
    Template() = default;
    Template(std::string name, Builder b) : name_(std::move(name)), build_(std::move(b)) {}
    explicit operator bool() const { return static_cast<bool>(build_); }
    const std::string& name() const { return name_; }
    void Build(GameObject& o) const {
        if (build_) build_(o);
    }

private:
    std::string name_;
    Builder build_;
};

class GameObject : public Object {
public:
    explicit GameObject(Runtime& rt, std::string name);
    ~GameObject() override;

    std::string name;
    Transform transform;

    Runtime& runtime() const { return *runtime_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // A new empty child; active, at the parent's origin.
    GameObject& CreateChild(std::string childName);
    // A direct child by name, or a path of names separated by '/'.
    GameObject* Find(std::string_view path) const;
    // The first object of this name anywhere below (depth first).
    GameObject* FindDeep(std::string_view childName) const;
    void SetParent(GameObject* newParent, bool keepWorldPosition = true);
    int SiblingIndex() const;
    // Moves it behind its siblings: the interface draws it over them.
    void SetAsLastSibling();

    void SetActive(bool on);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    bool markedForDestroy() const { return markedForDestroy_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        // The frame loop calls only the per-frame callbacks a class really has.
        ref.frameCalls_ = Component::FrameCallsOf<T>();
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf())
                if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf()) ch->GetComponentsInChildren(out, includeInactive);
    }

    // World-space placement through the parents.
    Vec3 position() const;
    void SetPosition(Vec3 world);
    void SetPosition(Vec2 world) { SetPosition(Vec3{world.x, world.y, position().z}); }
    float worldRotation() const;
    Vec2 worldScale() const;
    void SetLocalPosition(Vec3 p) { transform.position = p; }

private:
    friend class Runtime;
    friend class Component;
    void Attach(std::unique_ptr<Component> c);
    void PropagateActive(bool parentActive);

    Runtime* runtime_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool markedForDestroy_ = false;
    bool inScene_ = false;
};

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

// Inline: every per-frame callback reaches the runtime through it.
inline Runtime& Component::runtime() const { return object_->runtime(); }

}  // namespace tav
