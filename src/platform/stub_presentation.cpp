// TEMPORARY stand-ins so that the runtime links before presentation.cpp lands.
// The developer who lands presentation.cpp deletes this file.
#include "platform/presentation.h"
#include "platform/runtime.h"

namespace tav {
std::function<void(const AudioSource&, const AudioClip&)> AudioSource::onPlay;
Color Color::FromHex(const std::string&) { return {}; }
// clicks goes up before the handlers run, so a handler that reads it sees the current click
// counted. interactable is not checked here but in OnPointerUp, so calling Click directly runs the
// handlers even on a disabled button.
void Button::Click() {
    ++clicks;
    for (auto& f : onClick) f();
}
void Button::Awake() {
    // A PointerTarget that is already on the object is kept, so a second one is not added beside
    // it.
    if (!GetComponent<PointerTarget>()) gameObject().AddComponent<PointerTarget>();
}
void Button::OnPointerDown(const PointerEvent&) { pressedHere_ = true; }
void Button::OnPointerUp(const PointerEvent&) {
    // A click needs both halves on this button: a release without an earlier press here does
    // nothing. interactable is read at the release, so a button disabled while held down does not
    // click.
    if (pressedHere_ && interactable) Click();
    pressedHere_ = false;
}
Vec2 Camera::ScreenToWorld(Vec2 s) const { return s; }
Vec2 Camera::WorldToScreen(Vec2 w) const { return w; }
Camera* Camera::Main() { return Runtime::Current().FindComponent<Camera>(); }
void Animator::Play(const std::string& s, float) { Enter(s); }
void Animator::SetTrigger(const std::string& n) { triggers.push_back(n); }
void Animator::ResetTrigger(const std::string&) {}
void Animator::SetBool(const std::string& n, bool v) { bools_[n] = v; }
// Looking with count first gives false for a name never set, and unlike operator[] it works in a
// const method and adds no entry.
bool Animator::GetBool(const std::string& n) const { return bools_.count(n) && bools_.at(n); }
void Animator::SetInteger(const std::string& n, int v) { ints_[n] = v; }
int Animator::GetInteger(const std::string& n) const { return ints_.count(n) ? ints_.at(n) : 0; }
float Animator::GetLayerWeight(int l) const { return layerWeights.count(l) ? layerWeights.at(l) : 0; }
void Animator::OnStateEnter(const std::string& s, std::function<void()> h) { hooks_[s].push_back(std::move(h)); }
float Animator::currentLength() const { return states.count(current_) ? states.at(current_).length : 0; }
void Animator::OnEnable() {}
void Animator::Update() {}
// Entering the state that is already current still adds to played, so played is the full history
// while current_ holds only the latest name.
void Animator::Enter(const std::string& s) {
    current_ = s;
    played.push_back(s);
}
void Animator::CheckTransitions() {}
float SkeletonAnimation::SetAnimation(int t, const std::string& n, bool l) {
    tracks_[t] = {n, l};
    played.push_back(n);
    return Duration(n);
}
// The result is a reference, so an absent track needs a string that outlives the call; the static
// empty one serves for every such track.
const std::string& SkeletonAnimation::current(int t) const {
    static std::string none;
    return tracks_.count(t) ? tracks_.at(t).first : none;
}
bool SkeletonAnimation::loop(int t) const { return tracks_.count(t) && tracks_.at(t).second; }
float SkeletonAnimation::Duration(const std::string& n) const { return animations.count(n) ? animations.at(n) : 0; }
void AudioSource::Play() { played.push_back(clip.name); }
void AudioSource::PlayOneShot(const AudioClip& c) { played.push_back(c.name); }
void AudioSource::Stop() {}
void AudioSource::Pause() {}
void AudioSource::UnPause() {}
bool AudioSource::isPlaying() const { return false; }
void AudioSource::Awake() {}
void NavAgent::SetDestination(Vec2 d) { destination_ = d, hasDestination_ = true; }
float NavAgent::remainingDistance() const { return 0; }
void NavAgent::Update() {}
}  // namespace tav
