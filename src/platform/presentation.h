#pragma once
// Presentation components. In the headless backend they are data: they record
// what would be shown and heard so that tests can assert on it. The window
// backend draws and plays them.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace tav {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    // "#RRGGBB" or "#RRGGBBAA"; white for anything else.
    static Color FromHex(const std::string& hex);
};

// An image by name: an SVG of assets/art without its extension ("pieces/red").
struct Sprite {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

struct AudioClip {
    std::string name;
    float length = 0.2f;  // seconds
    float pitch = 1;
    explicit operator bool() const { return !name.empty(); }
};

// A named animation clip of an Animator, or of a plain clip field.
struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    explicit operator bool() const { return !name.empty(); }
};

// Marks an object as a receiver of pointer events.
class PointerTarget : public Component {
public:
    bool interactable = true;
    // A world object may be hit only inside this rectangle (world units, centred on
    // the object), whatever its pictures do: a board piece answers in its own cell
    // while a hint nudges or swells its neighbours' pictures over it. Zero: wherever
    // its pictures are.
    Vec2 area{};
};

// A sprite in the world, drawn by sortingOrder (then z, then creation order).
class SpriteRenderer : public Component {
public:
    Sprite sprite;
    Color color;
    int sortingOrder = 0;
    Vec2 size{1, 1};  // world units
    bool visible = true;
};

// The sprite of this object is also drawn behind the game, scaled to cover the whole
// window: a window of another shape than the game's (a landscape one) shows the
// background on where the bars would be black.
class WindowBackdrop : public Component {};

// Sprites of this object and below it, up to `maxSortingOrder`, are drawn only
// inside the rectangle `min`..`max` (world units from the object's position): a
// board keeps the pieces that fall in from above out of the sky and the top bar.
class ClipArea : public Component {
public:
    Vec2 min, max;
    int maxSortingOrder = 0;
};

// Interface layer: everything below a Canvas object is laid out in reference
// pixels (1080 x 1920, origin at the centre, y up) and drawn over the world.
class Canvas : public Component {
public:
    int sortingOrder = 0;
};

class Image : public Component {
public:
    Sprite sprite;
    Color color;
    Vec2 size{100, 100};  // reference pixels
    float fillAmount = 1;
    bool visible = true;
};

enum class TextAlign { Right, Center, Left };

// Right-to-left Persian text with rich-text tags (<color=#FF0000>, <size=85>, <br>).
class Text : public Component {
public:
    std::string text;
    Color color;
    float fontSize = 48;
    Vec2 size{400, 100};  // box in reference pixels
    TextAlign align = TextAlign::Center;
    bool bold = false;
    std::vector<std::string> history;  // every text set, oldest first
    void SetText(std::string t) {
        history.push_back(t);
        text = std::move(t);
    }
};

// Calls its listeners when pressed and released on the same object.
class Button : public Component {
public:
    bool interactable = true;
    std::vector<std::function<void()>> onClick;
    void AddListener(std::function<void()> f) { onClick.push_back(std::move(f)); }
    void Click();  // what a tap does
    int clicks = 0;

    void Awake() override;
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnDisable() override;

private:
    bool pressedHere_ = false;
};

// Orthographic camera: orthographicSize is half the visible height in world units.
class Camera : public Component {
public:
    float orthographicSize = 8;
    Color background{0.1f, 0.1f, 0.15f, 1};
    int pixelWidth = 1080, pixelHeight = 1920;

    // World units per screen pixel (pixels are square).
    float worldPerPixel() const;
    // The visible world area: 2 x orthographicSize high, as wide as the pixel aspect.
    Vec2 visibleSize() const;
    // Screen pixels have their origin at the top left, y down; the view is centred
    // on the camera object's world position.
    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec2 world) const;
    // The first active, enabled camera of the runtime's scene (null if none).
    static Camera* Main(const Runtime& rt);
};

// Named states with clip lengths; triggers, bools and integers move between them
// through transitions; hooks run when a named state is entered.
class Animator : public Component {
public:
    // An animator that has woken up is listed by its runtime (`runtime().animators()`)
    // until it is destroyed: what shows their poses walks that list instead of
    // searching the scene.
    ~Animator() override;
    void Awake() override;

    struct Transition {
        std::string from{};  // "" for any state
        std::string to{};
        // Every condition given must hold; a transition without any never fires.
        std::string trigger{};                // fires on SetTrigger(trigger), or
        std::string boolName{};               // when bool boolName == boolValue, or
        bool boolValue = true;
        std::string intName{};                // when int intName == intValue
        int intValue = 0;
    };

    std::map<std::string, AnimationClip> states;  // written through AddState
    std::vector<Transition> transitions;
    std::string defaultState;
    float speed = 1;
    bool applyRootMotion = false;  // whether the clips move the object itself

    // Records for tests.
    std::vector<std::string> played;    // every state entered, oldest first
    std::vector<std::string> triggers;  // every trigger set

    void AddState(const AnimationClip& clip) {
        states[clip.name] = clip;
        clipKnown_ = false;
    }
    // Enters a state now: records it, runs its entry hooks, and starts it at
    // normalizedTime x its length. A state without a clip plays with length 0.
    void Play(const std::string& state, float normalizedTime = 0);
    // A trigger waits until the first transition that matches it consumes it.
    // Triggers, bools and integers are checked at once and every Update; one
    // transition is taken per check.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool v);
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int v);
    int GetInteger(const std::string& name) const;
    void SetLayerWeight(int layer, float w) { layerWeights[layer] = w; }
    float GetLayerWeight(int layer) const;
    void OnStateEnter(const std::string& state, std::function<void()> hook);

    const std::string& currentState() const { return current_; }
    float stateTime() const { return stateTime_; }
    float currentLength() const;
    bool HasState(const std::string& s) const { return states.count(s) > 0; }
    bool triggerPending(const std::string& name) const;
    std::map<int, float> layerWeights;

    void OnEnable() override;
    void Update() override;

    // Where the pose player that shows this animator keeps its record of it, so that
    // it finds the record without a search every frame: the player's serial number
    // (0: none) and its record. Only that player reads or writes them.
    uint64_t poseOwner = 0;
    void* poseRecord = nullptr;

private:
    void Enter(const std::string& state);
    void CheckTransitions();
    bool Matches(const Transition& t) const;
    // The clip of the current state, looked up once per state entered rather than
    // by name every frame.
    const AnimationClip* CurrentClip() const;
    std::string current_;
    mutable const AnimationClip* clip_ = nullptr;
    mutable size_t clipStates_ = 0;  // states.size() when clip_ was looked up
    mutable bool clipKnown_ = false;
    float stateTime_ = 0;
    std::map<std::string, bool> bools_;
    std::map<std::string, int> ints_;
    std::vector<std::string> pendingTriggers_;
    std::map<std::string, std::vector<std::function<void()>>> hooks_;
    bool registered_ = false;  // listed by the runtime
};

// Skeletal animation player: named animations with durations, on tracks.
class SkeletonAnimation : public Component {
public:
    std::map<std::string, float> animations;  // name -> duration in seconds
    std::vector<std::string> played;
    // Starts an animation; returns its duration. An unknown name records nothing,
    // logs a warning and returns 0.
    float SetAnimation(int track, const std::string& name, bool loop);
    const std::string& current(int track = 0) const;
    bool loop(int track = 0) const;
    float Duration(const std::string& name) const;
    // Game time since the track's animation was started (0 for an idle track).
    float TrackTime(int track = 0) const;
    // Moves the track's animation on as if it had played `seconds` already.
    void SkipTo(int track, float seconds);
    // Forgets the track's animation (a figure goes back to rest).
    void ClearTrack(int track = 0) { tracks_.erase(track); }

private:
    struct Track {
        std::string name;
        bool loop = false;
        double startedAt = 0;
    };
    std::map<int, Track> tracks_;
};

class AudioSource : public Component {
public:
    AudioClip clip;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    float volume = 1;

    // Plays `clip` from its start (nothing for an empty clip). A muted source
    // records "muted:<name>" and plays nothing.
    void Play();
    // Plays a clip over the current one.
    void PlayOneShot(const AudioClip& c);
    void Stop();
    void Pause();
    void UnPause();
    // True until the clip's length of game time has passed (for ever when looping),
    // false while paused and after Stop.
    bool isPlaying() const;

    // Records for tests: every clip started, oldest first (muted ones too, marked).
    std::vector<std::string> played;

    void Awake() override;

    // What the source starts is heard through its runtime's `onAudioPlay`.

private:
    bool StartClip(const AudioClip& c);
    double Now() const;
    double endTime_ = -1;
    double pausedRemaining_ = 0;
    bool looping_ = false;
    bool paused_ = false;
};

class NavSurface;

// Walks its object toward a destination: over the navigation mesh of the scene's
// NavSurface (platform/navigation.h) when there is one, else in a straight line.
class NavAgent : public Component {
public:
    float speed = 3.5f;
    float stoppingDistance = 0;
    float radius = 0.15f;  // on a surface: how far it keeps from walls
    bool isStopped = false;

    // Each Update walks speed x deltaTime toward the destination and stops
    // stoppingDistance short of it. On a surface, a destination off the floor or
    // out of reach is replaced by the nearest point it can reach (a log line says
    // so): `pathEnd()` is then that point.
    void SetDestination(Vec2 d);
    Vec2 destination() const { return destination_; }
    Vec2 pathEnd() const { return end_; }
    bool hasDestination() const { return hasDestination_; }
    // Distance left along the way to the path's end (0 without a destination).
    float remainingDistance() const;
    // Has a destination and is no more than the stopping distance from its end.
    bool arrived() const;
    void Stop();
    void Resume();
    // The last step's direction x speed; zero when it did not move.
    Vec2 velocity() const { return velocity_; }
    // The surface it walks, once it has one.
    NavSurface* surface() const;

    void OnDisable() override;
    void Update() override;

    // Kept by the surface's crowd.
    int crowdIndex = -1;
    Vec2 placedAt;  // where the crowd last put the object
    Vec2 crowdVelocity;
    float pathRemaining = 0;
    Vec2 progressAt;          // where it last made way
    double progressTime = 0;  // and when
    bool walkOver = false;    // arrived, stuck or without a way: the walk has ended
    void ArriveOnSurface();   // halts it where it is
    void EndWalk();

private:
    void StraightStep();
    bool JoinSurface();
    void RequestOnSurface();
    Vec2 destination_;
    Vec2 end_;
    Vec2 velocity_;
    bool hasDestination_ = false;
    Ref<Component> surface_;
};

}  // namespace tav
