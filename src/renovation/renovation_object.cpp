/*
 * Moves a furniture object through its numbered states and keeps the number in the store. DoState
 * jumps to a given state, NextState goes one further, and ShowPreview shows a state without
 * storing it itself. All three set CurrentStateNumber before starting a sequence, because
 * RunSkeletalAnimation reads that field instead of taking a number. The sequences outlive the call
 * that started them, so a later state change can overtake them while they wait.
 */
#include "renovation/renovation_object.h"

#include <array>

#include "platform/runtime.h"
#include "platform/services.h"

using tav::Animator;
using tav::AudioSource;
using tav::Camera;
using tav::GameObject;
using tav::LogInfo;
using tav::LogWarning;
using tav::Ref;
using tav::Sequence;
using tav::SkeletonAnimation;
using tav::Wait;

namespace {

// Indexed by the enum's numeric value, so the order must match animationTypes exactly: Skeletal is
// 8 and finds the ninth name. A kind inserted in one list but not the other shifts the names after
// it.
constexpr std::array<const char*, 9> kTypeNames = {"Hide",    "Create",      "FadeInLeft",   "FadeInRight", "Show",
                                                   "Destroy", "FadeOutLeft", "FadeOutRight", "Skeletal"};

}  // namespace

const char* AnimationTypeName(animationTypes type) { return kTypeNames[static_cast<size_t>(type)]; }

// The match is exact, including case. On false, `out` keeps the value the caller gave it.
bool AnimationTypeFromName(const std::string& name, animationTypes& out) {
    for (size_t i = 0; i < kTypeNames.size(); ++i)
        if (name == kTypeNames[i]) {
            out = static_cast<animationTypes>(i);
            return true;
        }
    return false;
}

// The key comes from the scene name, so objects with the same name share one stored number, and
// renaming an object makes it start from 0 again.
int ObjectManager::StoredStateNumber() const { return GetInt(runtime().store(), StateKey()); }

void ObjectManager::StoreStateNumber(int stateNumber) { SetInt(runtime().store(), StateKey(), stateNumber); }

GameObject* ObjectManager::FirstChild() const {
    const auto& children = gameObject().children();
    return children.empty() ? nullptr : children.front().get();
}

Animator* ObjectManager::FirstChildAnimator() const {
    GameObject* first = FirstChild();
    return first ? first->GetComponent<Animator>() : nullptr;
}

GameObject* ObjectManager::SkeletalChild() const { return gameObject().Find(kSkeletalChild); }

// Caches the figure's player, or null for an object without a skeletal child. ShowPreview and both
// sequences test this field to tell the two sorts of object apart.
void ObjectManager::OnEnable() {
    GameObject* skeletal = SkeletalChild();
    skeletonAnim = skeletal ? skeletal->GetComponent<SkeletonAnimation>() : nullptr;
}

void ObjectManager::PlayKind(const char* stateName) {
    if (Animator* animator = FirstChildAnimator()) animator->Play(stateName);
}

// The effects setting must be exactly 1. A looping sound uses the object's own player, which is
// reused, so a second loop replaces the clip of the first.
void ObjectManager::PlaySound(const state& s) {
    if (!s.audio || GetInt(runtime().store(), keys::AudioEffects) != 1) return;
    if (s.loop) {
        auto* source = GetComponent<AudioSource>();
        if (!source) source = &gameObject().AddComponent<AudioSource>();
        source->clip = s.audio;
        source->loop = true;
        source->SetEnabled(true);
        source->Play();
        return;
    }
    // Once, where the player listens: at the main camera.
    Camera* camera = Camera::Main(runtime());
    // Without a main camera the sound falls back to this object.
    GameObject& where = camera ? camera->gameObject() : gameObject();
    auto* source = where.GetComponent<AudioSource>();
    if (!source) source = &where.AddComponent<AudioSource>();
    source->PlayOneShot(s.audio);
}

// An undefined number leaves the object switched off, with its current and stored numbers
// unchanged.
void ObjectManager::DoState(int stateNumber) {
    // Switching the object on again below restarts its animations from their start.
    gameObject().SetActive(false);
    if (stateNumber < 0 || stateNumber > lastStateNumber()) {
        LogWarning("State {} not defined.", stateNumber);
        return;
    }
    CurrentStateNumber = stateNumber;
    gameObject().SetActive(true);
    const state& s = states[stateNumber];
    // Hide, Show and Skeletal play nothing on the art's animator here. NextState differs: it does
    // play "Show".
    if (s.animationType != animationTypes::Hide && s.animationType != animationTypes::Show &&
        s.animationType != animationTypes::Skeletal)
        PlayKind(AnimationTypeName(s.animationType));
    if (!s.animationName.empty()) StartSequence(RunSkeletalAnimation());
    PlaySound(s);
    if (s.replaceOtherObject) StartSequence(ReplaceObject(stateNumber));
    // A state that leads on by itself is stored as the one after it: entering state 1 stores 2 at
    // once. If the game ends before the animation does, the next restore starts from state 2, not
    // from the passing state.
    StoreStateNumber(s.goNextState ? stateNumber + 1 : stateNumber);
}

// Unlike DoState, this does not switch the object off first. In the last state it only warns and
// changes nothing, which also covers an empty list, whose last number is -1.
void ObjectManager::NextState() {
    if (CurrentStateNumber + 1 > lastStateNumber()) {
        LogWarning("{} has no state defined for next.", gameObject().name);
        return;
    }
    ++CurrentStateNumber;
    gameObject().SetActive(true);
    const state& s = states[CurrentStateNumber];
    if (s.animationType != animationTypes::Hide && s.animationType != animationTypes::Skeletal)
        PlayKind(AnimationTypeName(s.animationType));
    if (!s.animationName.empty()) StartSequence(RunSkeletalAnimation());
    PlaySound(s);
    // The swap happens at once here, without the wait that ReplaceObject makes for DoState.
    if (s.replaceOtherObject) {
        s.replaceOtherObject->SetActive(true);
        gameObject().SetActive(false);
    }
    StoreStateNumber(CurrentStateNumber);
}

// The number is taken over and the object shown even when the state is undefined; only the
// animations are skipped then.
void ObjectManager::ShowPreview(int stateNumber) {
    CurrentStateNumber = stateNumber;
    gameObject().SetActive(true);
    if (stateNumber < 0 || stateNumber > lastStateNumber()) return;
    const state& s = states[stateNumber];
    // An object with a figure is posed with "Opened", others play "Preview" on their art. A named
    // skeletal animation then takes over the same track 0, after kSkeletalDelay unless the state
    // is Skeletal.
    if (skeletonAnim) {
        skeletonAnim->SetAnimation(0, "Opened", false);
        skeletonAnim->gameObject().SetActive(true);
    } else if (s.animationType != animationTypes::Hide && s.animationType != animationTypes::Show &&
               s.animationType != animationTypes::Skeletal) {
        PlayKind("Preview");
    }
    if (!s.animationName.empty()) StartSequence(RunSkeletalAnimation());
}

void ObjectManager::ResetStateNumber() {
    StoreStateNumber(0);
    CurrentStateNumber = 0;
}

void ObjectManager::ShowStateNumber() {
    LogInfo("Local = {}, PP = {}", CurrentStateNumber, StoredStateNumber());
}

Sequence ObjectManager::RunSkeletalAnimation() {
    auto current = [this]() -> const state* {
        return CurrentStateNumber >= 0 && CurrentStateNumber <= lastStateNumber() ? &states[CurrentStateNumber]
                                                                                  : nullptr;
    };
    if (const state* s = current(); s && s->animationType != animationTypes::Skeletal) co_await Wait(kSkeletalDelay);
    // Looked up again because the state may have changed during the wait; the animation played is
    // that of the state current now.
    const state* s = current();
    if (!s) co_return;
    if (GameObject* skeletal = SkeletalChild()) skeletal->SetActive(true);
    if (!skeletonAnim) {
        LogWarning("{} has no skeletal child for the animation '{}'", gameObject().name, s->animationName);
        co_return;
    }
    const float duration = skeletonAnim->SetAnimation(0, s->animationName, s->animationName == "Loop");
    // The lead-on waits for the full animation: with a duration of 1.5 seconds, NextState runs 1.5
    // seconds after it starts.
    if (s->goNextState) {
        co_await Wait(duration);
        NextState();
    }
}

Sequence ObjectManager::ReplaceObject(int stateNumber) {
    GameObject* first = FirstChild();
    if (Animator* animator = FirstChildAnimator()) {
        co_await Wait(animator->currentLength() + kReplaceDelay);
    } else if (first && first == SkeletalChild() && skeletonAnim) {
        const int n = CurrentStateNumber;
        if (n >= 0 && n <= lastStateNumber()) co_await Wait(skeletonAnim->Duration(states[n].animationName));
    }
    if (stateNumber < 0 || stateNumber > lastStateNumber()) co_return;
    if (const Ref<GameObject>& other = states[stateNumber].replaceOtherObject) other->SetActive(true);
    gameObject().SetActive(false);
}
