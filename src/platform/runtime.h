#pragma once
// The game runtime: one scene at a time, the frame loop, game time, timed
// sequences, destruction at the end of the frame, and scene loads.
//
// A runtime owns everything that belongs to one game: its store, clock, input,
// random generator, awake animators and sound output. Game code reaches it through
// `runtime()` of its component or object; there is no process-wide current runtime,
// so two runtimes in one process (tests, an in-process automatic player) share
// nothing but the board's `MyGrid::Pieces` (see board/my_grid.h).
//
// One frame: fixed steps due -> pointer events -> completions posted from other
// threads (and the sequences waiting for their results) -> Update -> timed
// sequences due -> LateUpdate -> drawing -> end-of-frame sequences -> destruction
// of objects marked this frame -> a requested scene load.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_networks.h"
#include "platform/posted.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/web.h"

namespace tav {

struct TimeState {
    float deltaTime = 0;          // this frame's real duration x timeScale
    float unscaledDeltaTime = 0;  // this frame's real duration
    double time = 0;              // accumulated game time
    double unscaledTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;
    uint64_t frameCount = 0;
    int targetFrameRate = 60;
};

// What a window backend does for the runtime; the headless backend has none.
class FrameHooks {
public:
    virtual ~FrameHooks() = default;
    virtual void Draw(Runtime&) {}
};

using SceneBuilder = std::function<void(Runtime&)>;
class Animator;
class AudioSource;
struct AudioClip;

class Runtime {
public:
    explicit Runtime(std::unique_ptr<PlayerStore> store);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Scenes.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // Loads at once (only outside a frame, e.g. at start-up).
    bool LoadSceneNow(const std::string& name);
    // Loads at the end of the current frame; the old scene is destroyed then.
    void LoadScene(const std::string& name);
    void ReloadScene() { LoadScene(sceneName_); }
    const std::string& sceneName() const { return sceneName_; }
    uint64_t sceneLoads() const { return sceneLoads_; }

    // Objects.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject* Instantiate(const Template& t, Vec3 position = {}, float rotation = 0,
                            GameObject* parent = nullptr);
    // Marks for destruction at the end of the frame; usable until then.
    void Destroy(GameObject* obj);
    void Destroy(GameObject& obj) { Destroy(&obj); }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // A root object by name, or a path from a root ("Canvas/Moves").
    GameObject* Find(std::string_view path) const;
    template <class T>
    T* FindComponent() const {
        for (auto& r : roots_)
            if (auto* t = r->GetComponentInChildren<T>(false)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = true) const {
        std::vector<T*> out;
        for (auto& r : roots_) r->GetComponentsInChildren(out, includeInactive);
        return out;
    }

    // The frame loop: one frame of the given real duration.
    void Step(double realSeconds);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    PlayerStore& store() { return *store_; }
    // What the player's hands do this frame; the window backend fills it, tests set it.
    InputState& input() { return input_; }
    const InputState& input() const { return input_; }
    // The game's random generator.
    RandomGenerator& random() { return random_; }

    // Animators awake in this runtime, in the order they woke (the pose player walks them).
    const std::vector<Animator*>& animators() const { return animators_; }
    void AddAnimator(Animator& a) { animators_.push_back(&a); }
    void RemoveAnimator(Animator& a);
    // Where played clips are heard: set by the window backend's sound, none headless.
    std::function<void(const AudioSource&, const AudioClip&)> onAudioPlay;

    // Pointer input, delivered in the next frame's pointer phase.
    void QueuePointerDown(GameObject& target, PointerEvent e = {});
    void QueuePointerEnter(GameObject& target, PointerEvent e = {});
    // Released: sent to the object that received the press. Its event's `over`
    // is the object last pressed or entered, unless the backend sets it.
    void QueuePointerUp(PointerEvent e = {});
    GameObject* pressedObject() const { return pressed_.get(); }

    void Quit();
    bool quitRequested() const { return quitRequested_; }
    void Pause(bool paused);

    void SetFrameHooks(FrameHooks* hooks) { hooks_ = hooks; }

    // Work done off the game loop comes back through this queue: post from any
    // thread, run right after the pointer events (platform/posted.h). Workers keep
    // the shared pointer; posts after the runtime ended are dropped.
    const std::shared_ptr<CompletionQueue>& completions() const { return completions_; }
    bool Post(CompletionQueue::Completion c) { return completions_->Post(std::move(c)); }

    // The HTTPS client for the game server (platform/web.h); without one set, a
    // client for which there is no server.
    WebClient& web() { return *web_; }
    void SetWebClient(std::unique_ptr<WebClient> client);

    // The clients of the rewarded-video ad networks (platform/ad_networks.h); without
    // any set, a device without a connection.
    AdNetworks& ads() { return *ads_; }
    void SetAdNetworks(std::unique_ptr<AdNetworks> networks);

    // Counters for the benchmarks and tests.
    size_t liveTaskCount() const;

    // Internal: used by components and sequences.
    void RegisterComponent(Component& c);
    void UnregisterComponent(Component& c);
    void ActivateTree(GameObject& root);
    void DeactivateTree(GameObject& obj);
    void StopTask(SequenceTask& task);
    void RunTask(SequenceTask& task);
    std::shared_ptr<SequenceTask> NewTask();
    bool constructing() const { return constructionDepth_ > 0; }

private:
    struct PendingPointer {
        enum Kind { Down, Enter, Up } kind;
        Ref<GameObject> target;
        PointerEvent event;
    };

    friend class GameObject;
    static void FreeTask(SequenceTask& task);
    void DestroyNow(GameObject& obj);
    void DestroyScene();
    void RunStarts();
    void RunSequences(WaitKind phase);
    void DispatchPointer(GameObject& target, PendingPointer::Kind kind, const PointerEvent& e);
    void CompactLists();
    void ForEachLiveComponent(void (Component::*fn)(), uint8_t call);

    std::unique_ptr<PlayerStore> store_;
    TimeState time_;
    InputState input_;
    RandomGenerator random_;
    std::vector<Animator*> animators_;
    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::optional<std::string> pendingScene_;
    uint64_t sceneLoads_ = 0;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> components_;  // every registered component; null where removed
    // The components that have FixedUpdate, Update and LateUpdate, each list in the
    // order of components_, so that a frame's passes walk only those; null where removed.
    std::vector<Component*> frameLists_[3];
    size_t removedComponents_ = 0;
    std::vector<Component*> pendingStart_;
    std::vector<std::shared_ptr<SequenceTask>> tasks_;
    std::vector<Ref<GameObject>> toDestroy_;
    std::vector<PendingPointer> pointer_;
    Ref<GameObject> pressed_;
    Ref<GameObject> hovered_;  // the object last pressed or entered: where a release lands
    int constructionDepth_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    FrameHooks* hooks_ = nullptr;
    std::shared_ptr<CompletionQueue> completions_;
    std::unique_ptr<WebClient> web_;
    std::unique_ptr<AdNetworks> ads_;
};

}  // namespace tav
