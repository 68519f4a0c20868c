/*
 * Runs a game one frame at a time: Step starts new components, calls the live ones phase by phase,
 * resumes due sequences and then destroys marked objects. A component enters through ActivateTree,
 * which lists it and queues its Start. Removal leaves null entries in these lists, so callbacks
 * may add or remove things during a pass; CompactLists closes the gaps later. Sequences are
 * coroutines held in task records, and FreeTask is the one place that ends them. Scenes are built
 * asleep and woken as a whole.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <cassert>

#include "platform/presentation.h"
#include "platform/services.h"

namespace tav {

namespace {
// Game time is a sum of float frame durations; a wait due "at 0.5 s" must not be
// missed by a rounding error in the last digit.
constexpr double kTimeEpsilon = 1e-6;
// One second of game time in fixed steps of 0.02 s: the most one frame catches up.
constexpr int kMostFixedStepsPerFrame = 50;
}  // namespace

// The class declares completions_ before web_ and ads_, so the queue already exists when the two
// default clients are built on it.
Runtime::Runtime(std::unique_ptr<PlayerStore> store)
    : store_(std::move(store)),
      completions_(std::make_shared<CompletionQueue>()),
      web_(MakeNoServerClient(completions_)),
      ads_(MakeNoAdNetworks(completions_)) {
    if (!store_) store_ = MakeMemoryStore();
}

Runtime::~Runtime() {
    // Work still out on other threads finds the queue closed and its result dropped.
    completions_->Close();
    // The scene goes while the store and the clients still exist, as OnDestroy callbacks may use
    // them; saving last includes what they wrote.
    DestroyScene();
    tasks_.clear();
    store_->Save();
}

void Runtime::SetWebClient(std::unique_ptr<WebClient> client) {
    web_ = client ? std::move(client) : MakeNoServerClient(completions_);
}

void Runtime::SetAdNetworks(std::unique_ptr<AdNetworks> networks) {
    ads_ = networks ? std::move(networks) : MakeNoAdNetworks(completions_);
}

void Runtime::RemoveAnimator(Animator& a) { std::erase(animators_, &a); }

// ---- Scenes -------------------------------------------------------------------

void Runtime::RegisterScene(const std::string& name, SceneBuilder builder) {
    scenes_[name] = std::move(builder);
}

bool Runtime::HasScene(const std::string& name) const { return scenes_.count(name) > 0; }

// Only notes the name for Step. A second request in the same frame replaces the first, while an
// unknown name leaves an earlier request standing.
void Runtime::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        LogError("Scene '{}' couldn't be loaded: it is not registered.", name);
        return;
    }
    pendingScene_ = name;
}

bool Runtime::LoadSceneNow(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        LogError("Scene '{}' couldn't be loaded: it is not registered.", name);
        return false;
    }
    DestroyScene();
    sceneName_ = name;
    ++sceneLoads_;
    // While the depth is above zero, CreateObject and Attach only store what they are given, so no
    // Awake sees a half-built scene.
    ++constructionDepth_;
    it->second(*this);
    --constructionDepth_;
    // Roots created by the builder wake up together, after all values are set.
    for (size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i]->activeSelf() && !roots_[i]->activeInHierarchy()) ActivateTree(*roots_[i]);
    return true;
}

// Destroys the objects already marked, then the roots. The roots are copied into toDestroy_
// because DestroyNow erases from roots_, and the index loop also reaches objects marked by an
// OnDestroy callback.
void Runtime::DestroyScene() {
    pointer_.clear();
    pressed_.Reset();
    hovered_.Reset();
    for (auto& r : roots_) toDestroy_.push_back(Ref<GameObject>(r.get()));
    for (size_t i = 0; i < toDestroy_.size(); ++i)
        if (auto* o = toDestroy_[i].get()) DestroyNow(*o);
    toDestroy_.clear();
    CompactLists();
}

// ---- Objects --------------------------------------------------------------------

GameObject& Runtime::CreateObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    ref.inScene_ = true;
    ref.parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(obj));
    else
        roots_.push_back(std::move(obj));
    bool parentActive = parent ? parent->activeInHierarchy_ : true;
    // Outside construction a new object is active at once, still without components, so those
    // attached later wake inside Attach.
    if (parentActive && !constructing()) ActivateTree(ref);
    return ref;
}

// Builds with construction on, so that Awake sees the final placement. Rotation is given in world
// terms: 90 under a parent turned by 30 is stored as 60. Inside a scene builder the copy stays
// asleep until LoadSceneNow wakes the roots.
GameObject* Runtime::Instantiate(const Template& t, Vec3 position, float rotation, GameObject* parent) {
    ++constructionDepth_;
    GameObject& obj = CreateObject(t.name(), parent);
    t.Build(obj);
    obj.SetPosition(position);
    obj.transform.rotation = rotation - (parent ? parent->worldRotation() : 0.f);
    --constructionDepth_;
    bool parentActive = parent ? parent->activeInHierarchy_ : true;
    if (!constructing() && parentActive && obj.activeSelf()) ActivateTree(obj);
    return &obj;
}

// Null, destroyed and already marked objects are ignored. The object stays active, so its
// components keep running until Step destroys it.
void Runtime::Destroy(GameObject* obj) {
    if (!obj || obj->IsDestroyed() || obj->markedForDestroy_) return;
    obj->markedForDestroy_ = true;
    toDestroy_.push_back(Ref<GameObject>(obj));
}

// For "Canvas/Moves" the head is "Canvas" and GameObject::Find looks for "Moves" below it. Root
// names may repeat: a match without the rest of the path doesn't end the search.
GameObject* Runtime::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name != head) continue;
        if (slash == std::string_view::npos) return r.get();
        if (auto* f = r->Find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

// Works in stages: OnDisable for the active subtree, OnDestroy from the deepest children up, then
// release of the memory. Keeping the release last lets callbacks still reach other objects of the
// subtree.
void Runtime::DestroyNow(GameObject& obj) {
    if (obj.IsDestroyed()) return;
    if (obj.activeInHierarchy_) DeactivateTree(obj);
    // Destroy the subtree, deepest first.
    std::function<void(GameObject&)> kill = [&](GameObject& o) {
        for (size_t i = 0; i < o.children_.size(); ++i) kill(*o.children_[i]);
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.destroyed_) continue;
            c.StopAllSequences();
            if (c.awoken_) c.OnDestroy();
            c.destroyed_ = true;
            c.live_ = false;
            c.Retire();
            UnregisterComponent(c);
        }
        o.Retire();
    };
    kill(obj);
    auto& owner = obj.parent_ ? obj.parent_->children_ : roots_;
    auto it = std::find_if(owner.begin(), owner.end(), [&](auto& p) { return p.get() == &obj; });
    if (it != owner.end()) {
        // Held in a local so that the list is already consistent when the destructors run at the
        // end of this block.
        std::unique_ptr<GameObject> doomed = std::move(*it);
        owner.erase(it);
    }
}

// Sets the flags of the whole subtree before the first Awake, then wakes parents before children.
// State is read again between callbacks, since each may destroy or switch off something.
void Runtime::ActivateTree(GameObject& root) {
    bool parentActive = root.parent_ ? root.parent_->activeInHierarchy_ : true;
    root.PropagateActive(parentActive);
    if (!root.activeInHierarchy_) return;
    std::function<void(GameObject&)> wake = [&](GameObject& o) {
        if (!o.activeInHierarchy_ || o.IsDestroyed()) return;
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.destroyed_ || !o.activeInHierarchy_) continue;
            if (!c.awoken_) {
                // Set before the call, so a nested activation from inside Awake can't repeat it.
                c.awoken_ = true;
                c.Awake();
            }
            if (c.enabled_ && !c.live_ && !c.destroyed_ && o.activeInHierarchy_) {
                c.live_ = true;
                c.OnEnable();
            }
            RegisterComponent(c);
        }
        for (size_t i = 0; i < o.children_.size(); ++i) wake(*o.children_[i]);
    };
    wake(root);
}

void Runtime::DeactivateTree(GameObject& obj) {
    std::function<void(GameObject&)> sleep = [&](GameObject& o) {
        if (!o.activeInHierarchy_) return;
        // Cleared before the callbacks, so StartSequence refuses new sequences from OnDisable.
        o.activeInHierarchy_ = false;
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            c.StopAllSequences();
            if (c.live_) {
                c.live_ = false;
                c.OnDisable();
            }
        }
        for (size_t i = 0; i < o.children_.size(); ++i) sleep(*o.children_[i]);
    };
    sleep(obj);
}

// May be called repeatedly: slot_ and queuedStart_ prevent double entries. Bit i of frameCalls_
// selects frameLists_[i], so bits 0 and 1 put a component in the first two lists.
void Runtime::RegisterComponent(Component& c) {
    if (c.slot_ < 0) {
        c.slot_ = static_cast<int32_t>(components_.size());
        components_.push_back(&c);
        for (int i = 0; i < 3; ++i)
            if (c.frameCalls_ & (1 << i)) {
                c.frameSlots_[i] = static_cast<int32_t>(frameLists_[i].size());
                frameLists_[i].push_back(&c);
            }
    }
    if (!c.started_ && !c.queuedStart_) {
        c.queuedStart_ = true;
        pendingStart_.push_back(&c);
    }
}

// Writes null instead of erasing, because passes walk these lists by index and the other
// components store their positions in them.
void Runtime::UnregisterComponent(Component& c) {
    if (c.slot_ >= 0 && c.slot_ < static_cast<int32_t>(components_.size()) &&
        components_[c.slot_] == &c) {
        components_[c.slot_] = nullptr;
        ++removedComponents_;
    }
    c.slot_ = -1;
    for (int i = 0; i < 3; ++i) {
        const int32_t slot = c.frameSlots_[i];
        if (slot >= 0 && slot < static_cast<int32_t>(frameLists_[i].size()) && frameLists_[i][slot] == &c)
            frameLists_[i][slot] = nullptr;
        c.frameSlots_[i] = -1;
    }
    if (c.queuedStart_) {
        auto it = std::find(pendingStart_.begin(), pendingStart_.end(), &c);
        if (it != pendingStart_.end()) *it = nullptr;
        c.queuedStart_ = false;
    }
}

// Must not run during a pass, as it moves entries. With more than 64 removals, the gaps must also
// exceed a quarter of the list: 100 of 300 qualify (400 > 300), 100 of 500 don't.
void Runtime::CompactLists() {
    if (removedComponents_ > 64 && removedComponents_ * 4 > components_.size()) {
        size_t w = 0;
        for (Component* c : components_)
            if (c) {
                // Each survivor takes its new position, which UnregisterComponent relies on to
                // find it.
                c->slot_ = static_cast<int32_t>(w);
                components_[w++] = c;
            }
        components_.resize(w);
        for (int i = 0; i < 3; ++i) {
            std::vector<Component*>& list = frameLists_[i];
            size_t kept = 0;
            for (Component* c : list)
                if (c) {
                    c->frameSlots_[i] = static_cast<int32_t>(kept);
                    list[kept++] = c;
                }
            list.resize(kept);
        }
        removedComponents_ = 0;
    }
    std::erase_if(tasks_, [](const std::shared_ptr<SequenceTask>& t) { return t->done && !t->running; });
}

// ---- Sequences ----------------------------------------------------------------------

std::shared_ptr<SequenceTask> Runtime::NewTask() {
    auto t = std::make_shared<SequenceTask>();
    tasks_.push_back(t);
    return t;
}

size_t Runtime::liveTaskCount() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->done; }));
}

void Runtime::FreeTask(SequenceTask& task) {
    // Whoever waits for this sequence to end resumes in the next sequence step.
    for (auto& w : std::exchange(task.endWaiters, {}))
        if (auto waiter = w.lock(); waiter && !waiter->done && waiter->wait == WaitKind::Sequence) {
            waiter->wait = WaitKind::Frame;
            // The current frame number makes the waiter due in the next pass that reaches it: the
            // one now running, if it sits further on in tasks_.
            waiter->wakeFrame = waiter->runtime ? waiter->runtime->time().frameCount : 0;
        }
    task.done = true;
    task.wait = WaitKind::None;
    task.until = nullptr;
    if (task.root) {
        // Both handles are emptied before the destroy, since destructors of the coroutine's locals
        // may call StopTask, which then finds a done task without a root and returns.
        auto root = std::exchange(task.root, {});
        task.leaf = {};
        root.destroy();  // frees every child frame it is waiting in
    }
    if (Component* owner = std::exchange(task.owner, nullptr)) {
        auto& list = owner->tasks_;
        std::erase_if(list, [&](const std::shared_ptr<SequenceTask>& p) { return p.get() == &task; });
    }
}

// A coroutine may be destroyed only while suspended, so a running one is just flagged and RunTask
// frees it after resume returns.
void Runtime::StopTask(SequenceTask& task) {
    if (task.done && !task.root) return;
    if (task.running) {
        // It is on the call stack right now: stop it at its next wait.
        task.stopRequested = true;
        return;
    }
    FreeTask(task);
}

void Runtime::RunTask(SequenceTask& task) {
    // The record stays in tasks_ (so alive) until CompactLists, which skips running ones.
    if (task.done || !task.leaf) return;
    task.running = true;
    task.wait = WaitKind::None;
    task.leaf.resume();
    task.running = false;
    if (task.done || task.stopRequested) FreeTask(task);
}

namespace detail {
// At game time 2.0 in frame 100, a wait of 0.5 s gets wakeTime 2.5. The frame bound of 101 makes
// even a zero wait last until the next frame.
void RegisterTimeWait(SequenceTask& task, double seconds) {
    auto& t = task.runtime->time();
    task.wait = WaitKind::Time;
    task.wakeTime = t.time + seconds;
    task.wakeFrame = t.frameCount + 1;
}
void RegisterFrameWait(SequenceTask& task) {
    task.wait = WaitKind::Frame;
    task.wakeFrame = task.runtime->time().frameCount + 1;
}
void RegisterEndOfFrameWait(SequenceTask& task) { task.wait = WaitKind::EndOfFrame; }
void RegisterUntilWait(SequenceTask& task, std::function<bool()> cond) {
    task.wait = WaitKind::Until;
    task.until = std::move(cond);
}
void RegisterSequenceWait(SequenceTask& task, const SequenceHandle& awaited) {
    task.wait = WaitKind::Sequence;
    if (auto t = awaited.task().lock()) t->endWaiters.push_back(task.weak_from_this());
}
}  // namespace detail

// Walks by index because a resumed sequence may start others, which append to tasks_. The
// end-of-frame phase resumes only EndOfFrame waits; the other phase handles Time, Frame and Until.
void Runtime::RunSequences(WaitKind phase) {
    const uint64_t frame = time_.frameCount;
    // Time summed to 0.4999995 becomes 0.5000005 here, so a wait due at 0.5 isn't put off by a
    // frame.
    const double now = time_.time + kTimeEpsilon;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        SequenceTask& t = *tasks_[i];
        if (t.done || t.running) continue;
        bool due = false;
        switch (t.wait) {
            case WaitKind::Time: due = phase != WaitKind::EndOfFrame && frame >= t.wakeFrame && now >= t.wakeTime; break;
            case WaitKind::Frame: due = phase != WaitKind::EndOfFrame && frame >= t.wakeFrame; break;
            case WaitKind::Until: due = phase != WaitKind::EndOfFrame && t.until && t.until(); break;
            case WaitKind::EndOfFrame: due = phase == WaitKind::EndOfFrame; break;
            case WaitKind::None:
            case WaitKind::Posted:
            case WaitKind::Sequence: break;
        }
        if (!due) continue;
        t.until = nullptr;
        RunTask(*tasks_[i]);
    }
}

// ---- The frame -------------------------------------------------------------------------

void Runtime::RunStarts() {
    // Start runs once, before the first Update, for components live by now.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        // Start may create components, which join this list and start in the same loop. One that
        // isn't live is dropped; enabling or activating it later queues it again.
        Component* c = pendingStart_[i];
        if (!c) continue;
        c->queuedStart_ = false;
        pendingStart_[i] = nullptr;
        if (c->live_ && !c->started_ && !c->destroyed_) {
            c->started_ = true;
            c->Start();
        }
    }
    pendingStart_.clear();
}

void Runtime::ForEachLiveComponent(void (Component::*fn)(), uint8_t call) {
    const std::vector<Component*>& list = frameLists_[call == Component::kFixedUpdate ? 0 : call == Component::kUpdate ? 1 : 2];
    // Components registered during the pass wait for the next one.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->live_ && c->started_) (c->*fn)();
    }
}

// Without an active, interactable PointerTarget on the object, no component hears the event; with
// one, the object's live components all do.
void Runtime::DispatchPointer(GameObject& target, PendingPointer::Kind kind, const PointerEvent& e) {
    auto* pt = target.GetComponent<PointerTarget>();
    if (!pt || !pt->isActiveAndEnabled() || !pt->interactable) return;
    Ref<GameObject> alive(&target);
    for (size_t i = 0; alive && i < target.components_.size(); ++i) {
        Component* c = target.components_[i].get();
        if (!c->live_) continue;
        switch (kind) {
            case PendingPointer::Down: c->OnPointerDown(e); break;
            case PendingPointer::Enter: c->OnPointerEnter(e); break;
            case PendingPointer::Up: c->OnPointerUp(e); break;
        }
    }
}

void Runtime::QueuePointerDown(GameObject& target, PointerEvent e) {
    pointer_.push_back({PendingPointer::Down, Ref<GameObject>(&target), e});
}
void Runtime::QueuePointerEnter(GameObject& target, PointerEvent e) {
    pointer_.push_back({PendingPointer::Enter, Ref<GameObject>(&target), e});
}
void Runtime::QueuePointerUp(PointerEvent e) { pointer_.push_back({PendingPointer::Up, {}, e}); }

void Runtime::Step(double realSeconds) {
    inFrame_ = true;
    auto& t = time_;
    ++t.frameCount;
    t.unscaledDeltaTime = static_cast<float>(realSeconds);
    // With timeScale 0.5, a frame of 0.02 s adds 0.01 s. At 0 game time stands still, yet frame
    // waits go on.
    t.deltaTime = static_cast<float>(realSeconds * t.timeScale);
    t.time += t.deltaTime;
    t.unscaledTime += realSeconds;

    RunStarts();
    // A long frame (a stall, a large time scale) catches up a bounded number of
    // fixed steps; the rest of the time is skipped, so no frame can stall the next.
    int fixedSteps = 0;
    // From zero, a frame of 0.05 s runs two steps and carries 0.01 s over. After a 3 s stall, 50
    // steps run and fixedTime then jumps to 3.
    while (t.fixedTime + t.fixedDeltaTime <= t.time + kTimeEpsilon) {
        if (++fixedSteps > kMostFixedStepsPerFrame) {
            t.fixedTime = t.time;
            break;
        }
        t.fixedTime += t.fixedDeltaTime;
        ForEachLiveComponent(&Component::FixedUpdate, Component::kFixedUpdate);
    }

    // Taken out first, so events queued by handlers wait for the next frame.
    auto events = std::move(pointer_);
    pointer_.clear();
    for (auto& ev : events) {
        if (ev.kind == PendingPointer::Down) {
            if (auto* o = ev.target.get()) {
                pressed_ = Ref<GameObject>(o);
                hovered_ = pressed_;
                DispatchPointer(*o, ev.kind, ev.event);
            }
        } else if (ev.kind == PendingPointer::Enter) {
            hovered_ = ev.target;
            if (auto* o = ev.target.get()) DispatchPointer(*o, ev.kind, ev.event);
        } else {
            // Press on A, enter B, release: A gets the release with over set to B.
            if (!ev.event.overKnown) ev.event.over = hovered_;
            if (auto* o = pressed_.get()) DispatchPointer(*o, ev.kind, ev.event);
            pressed_.Reset();
            hovered_.Reset();
        }
    }

    // Work finished off the loop, in the order posted; sequences waiting for its
    // results resume here.
    completions_->RunPosted();

    RunStarts();  // components created by the fixed steps, pointer events and completions
    ForEachLiveComponent(&Component::Update, Component::kUpdate);
    RunSequences(WaitKind::Time);
    ForEachLiveComponent(&Component::LateUpdate, Component::kLateUpdate);
    if (hooks_) hooks_->Draw(*this);
    RunSequences(WaitKind::EndOfFrame);

    // OnDestroy callbacks may mark more objects; the growing list is finished in this frame.
    for (size_t i = 0; i < toDestroy_.size(); ++i)
        if (auto* o = toDestroy_[i].get()) DestroyNow(*o);
    toDestroy_.clear();

    store_->CommitFrame();
    inFrame_ = false;
    if (pendingScene_) {
        // Emptied before loading, so that a LoadScene call made while the new scene wakes is kept
        // for the next frame.
        std::string next = std::move(*pendingScene_);
        pendingScene_.reset();
        LoadSceneNow(next);
    }
    CompactLists();
}

// The flag is set first, so a Quit from inside OnApplicationQuit returns at once. Components
// created by the callbacks lie past n and aren't called.
void Runtime::Quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]; c && c->live_) c->OnApplicationQuit();
    store_->Save();
}

// Saves only when pausing, after the callbacks, to include what they stored.
void Runtime::Pause(bool paused) {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = components_[i]; c && c->live_) c->OnApplicationPause(paused);
    if (paused) store_->Save();
}

}  // namespace tav
