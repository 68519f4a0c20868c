// Presentation components as data: they keep what would be shown and heard. The
// window backend reads the same fields to draw and play them.

#include "platform/presentation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/runtime.h"
#include "platform/services.h"

namespace tav {

namespace {

// Yields 0 to 15 for a hex digit of either case and -1 for anything else. The cast matters because
// std::tolower is undefined for the negative values a plain char can hold.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

}  // namespace

// ---- Color ---------------------------------------------------------------------

Color Color::FromHex(const std::string& hex) {
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') return Color{};
    float channels[4] = {1, 1, 1, 1};
    // i counts channels: with 7 characters it runs from 0 to 2 and alpha keeps its preset 1, with
    // 9 it reaches 3. The digits "80" give 8 * 16 + 0 = 128, so 128 / 255, about 0.502.
    for (size_t i = 0; i * 2 + 1 < hex.size(); ++i) {
        const int hi = HexDigit(hex[1 + 2 * i]);
        const int lo = HexDigit(hex[2 + 2 * i]);
        if (hi < 0 || lo < 0) return Color{};
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

// ---- Button --------------------------------------------------------------------

void Button::Awake() {
    if (!GetComponent<PointerTarget>()) gameObject().AddComponent<PointerTarget>();
}

void Button::Click() {
    // The checks sit here rather than in OnPointerUp so that a direct call obeys them too; a
    // refused click is not counted.
    if (!interactable || !isActiveAndEnabled()) return;
    ++clicks;
    // A listener may add listeners (or close the window holding this button):
    // call the ones present at the tap, in order.
    const auto listeners = onClick;
    for (const auto& listener : listeners)
        if (listener) listener();
}

void Button::OnPointerDown(const PointerEvent&) { pressedHere_ = true; }

// Drops a press in progress, so a release that comes after the button is enabled again does not
// click.
void Button::OnDisable() { pressedHere_ = false; }

void Button::OnPointerUp(const PointerEvent& e) {
    // The flag is cleared before any listener runs and also when the release lands elsewhere, so
    // one press gives at most one click.
    const bool wasPressed = std::exchange(pressedHere_, false);
    if (!wasPressed) return;
    // The release is delivered to the pressed object; it is a tap only when the
    // pointer is still over this object.
    if (e.over.get() != &gameObject()) return;
    Click();
}

// ---- Camera ----------------------------------------------------------------------

float Camera::worldPerPixel() const {
    if (pixelHeight <= 0) return 0;
    return 2 * orthographicSize / static_cast<float>(pixelHeight);
}

Vec2 Camera::visibleSize() const {
    // With the default fields: 2 * 8 / 1920 units per pixel times 1080 pixels is 9 wide, and the
    // height is 16.
    const float perPixel = worldPerPixel();
    return {perPixel * static_cast<float>(pixelWidth), 2 * orthographicSize};
}

Vec2 Camera::ScreenToWorld(Vec2 screen) const {
    const Vec2 centre = gameObject().position().xy();
    const float perPixel = worldPerPixel();
    // y is subtracted because it grows downwards on the screen and upwards in the world. With the
    // default fields and the camera at the origin, screen (0, 0) gives (-4.5, 8).
    return {centre.x + (screen.x - static_cast<float>(pixelWidth) / 2) * perPixel,
            centre.y - (screen.y - static_cast<float>(pixelHeight) / 2) * perPixel};
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
    const Vec2 half{static_cast<float>(pixelWidth) / 2, static_cast<float>(pixelHeight) / 2};
    const float perPixel = worldPerPixel();
    if (perPixel <= 0) return half;  // a degenerate view shows everything at its centre
    const Vec2 centre = gameObject().position().xy();
    return {half.x + (world.x - centre.x) / perPixel, half.y - (world.y - centre.y) / perPixel};
}

Camera* Camera::Main(const Runtime& rt) {
    for (Camera* c : rt.FindComponents<Camera>(false))
        if (c->enabled() && c->gameObject().activeInHierarchy() && !c->gameObject().markedForDestroy())
            return c;
    return nullptr;
}

// ---- Animator --------------------------------------------------------------------

void Animator::Play(const std::string& state, float normalizedTime) {
    // Enter sets stateTime_ to 0, so the offset has to be applied after it. A 2 second clip with
    // normalizedTime 0.25 starts at 0.5; a negative value counts as 0.
    Enter(state);
    // Entry hooks may have moved on to another state already.
    if (current_ == state) stateTime_ = std::max(0.0f, normalizedTime) * currentLength();
}

void Animator::SetTrigger(const std::string& name) {
    // The record takes every call, while the pending list holds a name once: a trigger set twice
    // before it is consumed fires one transition.
    triggers.push_back(name);
    if (std::find(pendingTriggers_.begin(), pendingTriggers_.end(), name) == pendingTriggers_.end())
        pendingTriggers_.push_back(name);
    CheckTransitions();
}

void Animator::ResetTrigger(const std::string& name) { std::erase(pendingTriggers_, name); }

void Animator::SetBool(const std::string& name, bool v) {
    bools_[name] = v;
    CheckTransitions();
}

// A bool never set reads as false, so a transition that waits for false matches it without any
// SetBool call.
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetInteger(const std::string& name, int v) {
    ints_[name] = v;
    CheckTransitions();
}

int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

float Animator::GetLayerWeight(int layer) const {
    auto it = layerWeights.find(layer);
    if (it != layerWeights.end()) return it->second;
    return layer == 0 ? 1.0f : 0.0f;  // the base layer plays at full weight
}

// Hooks of a state run in the order they were added. Adding one for the state already current does
// not call it; it waits for the next entry.
void Animator::OnStateEnter(const std::string& state, std::function<void()> hook) {
    if (hook) hooks_[state].push_back(std::move(hook));
}

bool Animator::triggerPending(const std::string& name) const {
    return std::find(pendingTriggers_.begin(), pendingTriggers_.end(), name) != pendingTriggers_.end();
}

const AnimationClip* Animator::CurrentClip() const {
    // std::map keeps the addresses of its entries when others are added, so the cached pointer
    // stays good. AddState, Enter or a changed count forces a new lookup. Null is cached as well,
    // for a state without a clip.
    if (!clipKnown_ || clipStates_ != states.size()) {
        auto it = states.find(current_);
        clip_ = it == states.end() ? nullptr : &it->second;
        clipStates_ = states.size();
        clipKnown_ = true;
    }
    return clip_;
}

float Animator::currentLength() const {
    const AnimationClip* clip = CurrentClip();
    return clip ? clip->length : 0.0f;
}

void Animator::Awake() {
    if (registered_) return;
    registered_ = true;
    runtime().AddAnimator(*this);
}

Animator::~Animator() {
    // An animator that never woke was not listed. For one that did, the runtime must still be
    // usable at this point.
    if (registered_) runtime().RemoveAnimator(*this);
}

void Animator::OnEnable() {
    // The default state is entered only while there is no current one; enabling again keeps the
    // state and its time. The check after it lets a trigger that was set earlier lead out of the
    // default state.
    if (current_.empty() && !defaultState.empty()) Enter(defaultState);
    CheckTransitions();
}

void Animator::Update() {
    stateTime_ += runtime().time().deltaTime * speed;
    const AnimationClip* clip = CurrentClip();
    // A clip that does not loop holds at its end: length 1.5 at time 1.45 plus 0.1 stays at 1.5. A
    // looping clip's time runs on past its length without wrapping.
    if (clip && !clip->loop) stateTime_ = std::min(stateTime_, clip->length);
    CheckTransitions();
}

void Animator::Enter(const std::string& state) {
    // All fields are set before the hooks run, so a hook sees the new state and may enter another
    // one. Callers cannot assume that current_ is still `state` afterwards.
    current_ = state;
    clipKnown_ = false;
    stateTime_ = 0;
    played.push_back(state);
    auto it = hooks_.find(state);
    if (it == hooks_.end()) return;
    // A hook may register hooks or enter another state: run the ones present now.
    const auto hooks = it->second;
    for (const auto& hook : hooks) hook();
}

bool Animator::Matches(const Transition& t) const {
    if (!t.from.empty() && t.from != current_) return false;
    const bool hasTrigger = !t.trigger.empty();
    const bool hasBool = !t.boolName.empty();
    const bool hasInt = !t.intName.empty();
    if (!hasTrigger && !hasBool && !hasInt) return false;  // a transition needs a condition
    // A condition that keeps holding must not re-enter the state it leads to every frame.
    if (!hasTrigger && t.to == current_) return false;
    if (hasTrigger && !triggerPending(t.trigger)) return false;
    if (hasBool && GetBool(t.boolName) != t.boolValue) return false;
    if (hasInt && GetInteger(t.intName) != t.intValue) return false;
    return true;
}

void Animator::CheckTransitions() {
    // One transition per check, like one step of the state machine: a chain of
    // conditions advances one state per frame and a pair of states whose
    // conditions both hold cannot loop for ever.
    for (const auto& t : transitions) {
        // Transitions are tried in list order and the first match wins.
        if (!Matches(t)) continue;
        // The name is copied because a hook run by Enter may change `transitions` and leave t
        // dangling. The trigger is consumed before Enter, so a check started from a hook cannot
        // fire on it again.
        const std::string to = t.to;
        if (!t.trigger.empty()) ResetTrigger(t.trigger);
        Enter(to);
        return;
    }
}

// ---- SkeletonAnimation ----------------------------------------------------------------

float SkeletonAnimation::SetAnimation(int track, const std::string& name, bool loopIt) {
    auto it = animations.find(name);
    if (it == animations.end()) {
        LogWarning("SkeletonAnimation on '{}' has no animation '{}'", gameObject().name, name);
        return 0;
    }
    // Replaces whatever the track held; starting the same animation again restarts its time at 0.
    tracks_[track] = {name, loopIt, runtime().time().time};
    played.push_back(name);
    return it->second;
}

const std::string& SkeletonAnimation::current(int track) const {
    // The function returns a reference, so an idle track needs a string that outlives the call.
    static const std::string none;
    auto it = tracks_.find(track);
    return it == tracks_.end() ? none : it->second.name;
}

bool SkeletonAnimation::loop(int track) const {
    auto it = tracks_.find(track);
    return it != tracks_.end() && it->second.loop;
}

void SkeletonAnimation::SkipTo(int track, float seconds) {
    auto it = tracks_.find(track);
    // Puts the start into the past: at game time 10, skipping to 2 stores 8 and TrackTime reads 2.
    // The position is set, not added to.
    if (it != tracks_.end()) it->second.startedAt = runtime().time().time - seconds;
}

float SkeletonAnimation::TrackTime(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? 0.0f : static_cast<float>(runtime().time().time - it->second.startedAt);
}

float SkeletonAnimation::Duration(const std::string& name) const {
    auto it = animations.find(name);
    return it == animations.end() ? 0.0f : it->second;
}

// ---- AudioSource --------------------------------------------------------------------------

double AudioSource::Now() const { return runtime().time().time; }

// True only when the clip really sounds. Play and PlayOneShot leave their timing alone on false,
// so a muted or empty clip does not disturb what is already playing.
bool AudioSource::StartClip(const AudioClip& c) {
    if (!c) return false;
    if (mute) {
        played.push_back("muted:" + c.name);
        return false;
    }
    played.push_back(c.name);
    if (auto& heard = runtime().onAudioPlay) heard(*this, c);
    return true;
}

void AudioSource::Play() {
    if (!StartClip(clip)) return;
    paused_ = false;
    // `loop` is copied at the start; changing the field later takes effect at the next Play.
    looping_ = loop;
    endTime_ = Now() + clip.length;
}

void AudioSource::PlayOneShot(const AudioClip& c) {
    // A clip ending at 10.0 with a 0.5 second one-shot started at 9.8 moves the end to 10.3. While
    // paused, endTime_ is out of date, so the remaining time is stretched instead.
    if (!StartClip(c)) return;
    // One-shots play over the current clip; the source sounds until the last ends.
    if (paused_)
        pausedRemaining_ = std::max(pausedRemaining_, static_cast<double>(c.length));
    else
        endTime_ = std::max(endTime_, Now() + c.length);
}

void AudioSource::Stop() {
    endTime_ = -1;
    looping_ = false;
    paused_ = false;
    pausedRemaining_ = 0;
}

void AudioSource::Pause() {
    if (paused_ || !isPlaying()) return;
    paused_ = true;
    // A looping clip may be long past endTime_, hence the floor of 0. looping_ stays set, so it
    // plays on after UnPause.
    pausedRemaining_ = std::max(0.0, endTime_ - Now());
}

void AudioSource::UnPause() {
    // Without this test, a source that is playing would get an end time of now and fall silent.
    if (!paused_) return;
    paused_ = false;
    endTime_ = Now() + pausedRemaining_;
    pausedRemaining_ = 0;
}

bool AudioSource::isPlaying() const {
    // Pause is tested before looping because Pause leaves looping_ set.
    if (paused_) return false;
    if (looping_) return true;
    return endTime_ >= 0 && Now() < endTime_;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

}  // namespace tav
