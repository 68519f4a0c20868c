/*
 * Gives scene objects small behaviours that run from their own lifecycle calls, mostly without
 * knowing of each other. Timed ones start a sequence that waits and then deactivates or destroys
 * the object. The particle check polls the effects below its object until none is alive. The
 * animator hooks either register a callback once or compare the current state every frame.
 */
#include "presentation/one_purpose.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime.h"
#include "progress/player_keys.h"

using tav::Animator;
using tav::AudioSource;
using tav::GameObject;
using tav::Ref;
using tav::Sequence;
using tav::Vec2;
using tav::Vec3;
using tav::Wait;

namespace {
constexpr double kPi = 3.14159265358979323846;

// The signed difference b - a of two angles in degrees, in (-180, 180].
float AngleBetween(float a, float b) {
    // fmod keeps the sign of b - a and stays within 360 either way, so one correction is enough:
    // from 350 to 10 gives -340, then 20.
    float d = std::fmod(b - a, 360.f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}
}  // namespace

void DefineText::OnEnable() {
    if (textInUI) textInUI->SetText(text);
}

void CloudForIntro::ReplaceCloud() {
    if (loopedCloud) loopedCloud->SetActive(true);
    SetEnabled(false);
}

void Fly::Awake() {
    // The position is copied once, so a target that moves later is not followed; without a target
    // newPosition keeps the value it had.
    if (target) newPosition = target->position().xy();
}

void Fly::Update() {
    GameObject& o = gameObject();
    const Vec3 p = o.position();
    const float dt = runtime().time().deltaTime;
    // The wanted rotation about the axis out of the screen, as the figure is drawn.
    const float wanted = static_cast<float>(std::atan2(newPosition.x - p.x, newPosition.y - p.y) * 180 / kPi);
    // Spherical interpolation about one axis moves the angle by that share of the way.
    const float t = std::clamp(dt * rotateSpeed, 0.f, 1.f);
    o.transform.rotation += AngleBetween(o.transform.rotation, wanted) * t;
    // Tested after this frame's turn: the figure stays in place until it is within one degree of
    // the wanted angle.
    if (std::abs(AngleBetween(o.transform.rotation, wanted)) >= 1) return;
    // A share of the remaining distance, so the approach slows down: speed 1.5 and a 0.02 s frame
    // cover 3% of it. The clamp stops a long frame from overshooting.
    const float share = std::clamp(dt * speed, 0.f, 1.f);
    o.SetPosition(Vec2{p.x + (newPosition.x - p.x) * share, p.y + (newPosition.y - p.y) * share});
}

void DeactiveAfterTime::OnEnable() { StartSequence(Deactivate()); }

Sequence DeactiveAfterTime::Deactivate() {
    co_await Wait(time);
    gameObject().SetActive(false);
}

void DestroyAfterTime::Awake() { StartSequence(DestroyLater()); }

Sequence DestroyAfterTime::DestroyLater() {
    co_await Wait(time);
    runtime().Destroy(gameObject());
}

void DisactiveObject::Disactive() { gameObject().SetActive(false); }

void DeactiveObjects::Awake() {
    for (auto& o : objects)
        if (o) o->SetActive(false);
}

double ParticleEffect::Now() const { return runtime().time().time; }

void AutoDestructAfterParticleSystem::OnEnable() {
    std::vector<ParticleEffect*> effects;
    gameObject().GetComponentsInChildren(effects);
    // With no effect found, no check starts and the object stays.
    if (!effects.empty()) StartSequence(CheckIfAlive());
}

Sequence AutoDestructAfterParticleSystem::CheckIfAlive() {
    for (;;) {
        co_await Wait(kCheckEvery);
        // Gathered again after each wait, so no raw pointer is held while the sequence is
        // suspended.
        std::vector<ParticleEffect*> effects;
        gameObject().GetComponentsInChildren(effects, false);
        const bool alive = std::any_of(effects.begin(), effects.end(), [](const ParticleEffect* e) {
            return e->isActiveAndEnabled() && e->IsAlive();
        });
        if (alive) continue;
        if (OnlyDeactivate) gameObject().SetActive(false);
        else runtime().Destroy(gameObject());
        co_return;
    }
}

void PlayAnimation::OnEnable() {
    if (auto* animator = GetComponent<Animator>()) animator->Play(AnimationName);
}

void PlayAnimation::Update() {
    if (!EnableUpdate) return;
    // Play is called only when the state differs, since calling it every frame would keep entering
    // the same state.
    if (auto* animator = GetComponent<Animator>(); animator && animator->currentState() != AnimationName)
        animator->Play(AnimationName);
}

void PlayAudio::OnEnable() {
    if (auto* sound = GetComponent<AudioSource>()) sound->Play();
}

void PlayAudioByCalling::playAudio() {
    if (GetInt(runtime().store(), keys::AudioEffects) != 1) return;
    if (auto* sound = GetComponent<AudioSource>()) sound->Play();
}

void StopAudio::Awake() {
    auto* animator = GetComponent<Animator>();
    if (!animator) return;
    // The callback holds a Ref instead of this, and does nothing once the object is gone.
    Ref<GameObject> self(gameObject());
    animator->OnStateEnter(state, [self] {
        if (!self) return;
        if (auto* sound = self->GetComponent<AudioSource>(); sound && sound->isPlaying()) sound->Pause();
    });
}

void SetAnimateProperties::Update() {
    auto* animator = GetComponent<Animator>();
    if (!animator) return;
    const bool inState = animator->currentState() == state;
    // Saved only on the first frame in the state, before the next line overwrites it; saving later
    // would store the override itself.
    if (inState && !inState_) lastRootMotion = animator->applyRootMotion;
    if (inState) animator->applyRootMotion = ApplyRootMotion;
    else if (inState_) animator->applyRootMotion = lastRootMotion;
    inState_ = inState;
}
