/*
 * Keeps the object tree: parents own their children and components through unique pointers, and
 * world placement is computed from the parent chain on demand. Changes to the tree or its flags
 * are made here, while the runtime runs the wake and sleep callbacks for whole subtrees. During
 * construction only the data changes, and the callbacks wait for ActivateTree. A component's
 * sequences are listed both here and in the runtime, so that they can be stopped with their
 * object.
 */
#include "platform/scene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime.h"

namespace tav {

// ---- Component ------------------------------------------------------------

Component::~Component() {
    // Keeps the runtime's lists free of a dangling pointer. After DestroyNow slot_ is already -1,
    // so nothing is left to do.
    if (slot_ >= 0 && object_) object_->runtime().UnregisterComponent(*this);
}

Transform& Component::transform() const { return object_->transform; }

// Before Awake, or on an inactive object, only the flag changes, and ActivateTree reads it later.
// Disabling leaves sequences running; it is deactivation that stops them.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (destroyed_ || !awoken_ || !object_->activeInHierarchy()) return;
    if (on) {
        live_ = true;
        OnEnable();
        if (!started_) object_->runtime().RegisterComponent(*this);
    } else if (live_) {
        live_ = false;
        OnDisable();
    }
}

// Runs the sequence up to its first wait before returning, so the handle may refer to one already
// finished. On an inactive object nothing starts and the handle is empty.
SequenceHandle Component::StartSequence(Sequence seq) {
    if (!seq.valid() || destroyed_ || !object_->activeInHierarchy()) return {};
    // A member sequence runs on its own object, so that it stops with it:
    // board->StartSequence(board->PaperPlane(...)), never piece->StartSequence(board->...).
    if (const Component* self = seq.belongsTo(); self && self != this) {
        std::fprintf(stderr, "StartSequence: a member sequence of another component was started on '%s'\n",
                     object_->name.c_str());
        std::abort();
    }
    Runtime& rt = object_->runtime();
    auto task = rt.NewTask();
    task->owner = this;
    task->runtime = &rt;
    auto h = seq.Release();
    h.promise().task = task.get();
    task->root = h;
    task->leaf = h;
    tasks_.push_back(task);
    rt.RunTask(*task);
    return SequenceHandle(task);
}

void Component::StopSequence(const SequenceHandle& h) {
    if (auto t = h.task().lock())
        if (t->owner == this) object_->runtime().StopTask(*t);
}

void Component::StopAllSequences() {
    if (tasks_.empty()) return;
    // The list is moved out because FreeTask would erase from it during the loop. With owner
    // cleared, a task that is still running can't reach back to this component after it is gone.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& t : tasks) {
        t->owner = nullptr;
        object_->runtime().StopTask(*t);
    }
    // Tasks that could not be freed yet (running now) are freed by the runtime.
}

// ---- GameObject ---------------------------------------------------------------

GameObject::GameObject(Runtime& rt, std::string n) : name(std::move(n)), runtime_(&rt) {}

GameObject::~GameObject() {
    // Children and components go with their object; the runtime has already run
    // their OnDisable/OnDestroy calls.
    components_.clear();
    children_.clear();
}

GameObject& GameObject::CreateChild(std::string childName) {
    return runtime_->CreateObject(std::move(childName), this);
}

// Takes the first child with a matching name at each level and doesn't go back: with two children
// "A", "A/B" is searched only in the first. An empty path gives null.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : at->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at == this ? nullptr : at);
}

GameObject* GameObject::FindDeep(std::string_view childName) const {
    for (auto& c : children_) {
        if (c->name == childName) return c.get();
        if (auto* f = c->FindDeep(childName)) return f;
    }
    return nullptr;
}

int GameObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : runtime_->roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

// On an active object outside construction, Awake and OnEnable run before this returns. Otherwise
// the component is only stored, and ActivateTree wakes it.
void GameObject::Attach(std::unique_ptr<Component> c) {
    Component& comp = *c;
    comp.object_ = this;
    components_.push_back(std::move(c));
    if (activeInHierarchy_ && !runtime_->constructing()) {
        comp.awoken_ = true;
        comp.Awake();
        if (comp.enabled_ && activeInHierarchy_ && !comp.destroyed_) {
            comp.live_ = true;
            comp.OnEnable();
        }
        runtime_->RegisterComponent(comp);
    }
}

// Children keep their own activeSelf_, so those switched off separately stay off when this object
// comes back. Under an inactive parent only the flag changes.
void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : inScene_;
    if (on) {
        if (parentActive && !runtime_->constructing()) runtime_->ActivateTree(*this);
    } else if (activeInHierarchy_) {
        runtime_->DeactivateTree(*this);
    }
}

void GameObject::PropagateActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (auto& c : children_) c->PropagateActive(activeInHierarchy_);
}

void GameObject::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : runtime_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == this; });
    if (it == list.end() || std::next(it) == list.end()) return;
    // Moving B to the end turns A, B, C, D into A, C, D, B.
    std::rotate(it, std::next(it), list.end());
}

// World position and rotation are read before the move, since they depend on the old parent. Scale
// isn't adjusted, so the world scale may change.
void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
    if (newParent == parent_) return;
    for (auto* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    Vec3 world = position();
    float rot = worldRotation();
    auto& from = parent_ ? parent_->children_ : runtime_->roots_;
    std::unique_ptr<GameObject> self;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            self = std::move(*it);
            from.erase(it);
            break;
        }
    if (!self) return;
    parent_ = newParent;
    auto& to = newParent ? newParent->children_ : runtime_->roots_;
    to.push_back(std::move(self));
    if (keepWorldPosition) {
        SetPosition(world);
        transform.rotation = rot - (parent_ ? parent_->worldRotation() : 0.f);
    }
    bool wasActive = activeInHierarchy_;
    bool nowParentActive = parent_ ? parent_->activeInHierarchy_ : inScene_;
    // Moving between two active parents runs no callbacks; only a change of the active state does.
    if (wasActive && !(nowParentActive && activeSelf_))
        runtime_->DeactivateTree(*this);
    else if (!wasActive && nowParentActive && activeSelf_ && !runtime_->constructing())
        runtime_->ActivateTree(*this);
}

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.f;

Vec2 Rotate(Vec2 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

// Scales, rotates, then shifts: local (1, 0) under a parent at (10, 0) with scale 2 and rotation
// 90 lands at (10, 2). Depth is only added.
Vec3 GameObject::position() const {
    if (!parent_) return transform.position;
    Vec3 p = parent_->position();
    Vec2 s = parent_->worldScale();
    Vec2 local = Rotate({transform.position.x * s.x, transform.position.y * s.y},
                        parent_->worldRotation());
    return {p.x + local.x, p.y + local.y, p.z + transform.position.z};
}

// Undoes the steps of position() in reverse order. A zero parent scale can't be undone, so that
// axis becomes 0 instead of dividing by zero.
void GameObject::SetPosition(Vec3 world) {
    if (!parent_) {
        transform.position = world;
        return;
    }
    Vec3 p = parent_->position();
    Vec2 s = parent_->worldScale();
    Vec2 d = Rotate({world.x - p.x, world.y - p.y}, -parent_->worldRotation());
    transform.position = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, world.z - p.z};
}

float GameObject::worldRotation() const {
    return transform.rotation + (parent_ ? parent_->worldRotation() : 0.f);
}

Vec2 GameObject::worldScale() const {
    if (!parent_) return transform.scale;
    Vec2 p = parent_->worldScale();
    return {p.x * transform.scale.x, p.y * transform.scale.y};
}

}  // namespace tav
