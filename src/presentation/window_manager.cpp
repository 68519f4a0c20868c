/*
 * Plays interface sounds through one shared player, and opens and closes windows with their clips,
 * sounds and the environment camera. Closing has two stages: clip and sound start at once, and a
 * sequence switches the window off after kCloseTime. The closing_ list holds those pending
 * sequences so that OpenWindow can call one off.
 */
#include "presentation/window_manager.h"

#include "platform/runtime.h"
#include "progress/player_keys.h"
#include "presentation/ui_kit.h"

using tav::Animator;
using tav::AudioClip;
using tav::AudioSource;
using tav::GameObject;
using tav::Ref;
using tav::Sequence;
using tav::Wait;

Ref<AudioSource> SFXManager::audioSource;
float SFXManager::delay = 0;

namespace {
// The one SFXManager, whose object runs the delayed sounds.
Ref<SFXManager>& Instance() {
    static Ref<SFXManager> instance;
    return instance;
}
}  // namespace

void SFXManager::Awake() {
    auto* own = GetComponent<AudioSource>();
    if (!own) own = &gameObject().AddComponent<AudioSource>();
    audioSource = Ref<AudioSource>(own);
    Instance() = Ref<SFXManager>(this);
}

void SFXManager::OnDestroy() {
    // Another SFXManager may have registered since; only the current one may clear the entry.
    if (Instance().get() == this) Instance() = {};
}

bool SFXManager::EffectsOn() {
    AudioSource* source = audioSource.get();
    // No player counts as effects off, which is why PlaySFX can use audioSource without its own
    // check.
    return source && GetInt(source->runtime().store(), keys::AudioEffects) == 1;
}

void SFXManager::PlaySFX(const AudioClip& type) {
    if (EffectsOn()) audioSource->PlayOneShot(type);
}

void SFXManager::PlaySFX2(const AudioClip& type) {
    if (AudioSource* source = audioSource.get()) source->PlayOneShot(type);
}

void SFXManager::PlayWithDelay(const AudioClip& type) {
    // The switch is read now, not after the wait, so a sound already waiting still plays if
    // effects are turned off meanwhile.
    if (!EffectsOn()) return;
    if (SFXManager* self = Instance().get()) self->StartSequence(self->Play(type, delay));
}

Sequence SFXManager::Play(AudioClip type, float wait) {
    co_await Wait(wait);
    if (AudioSource* source = audioSource.get()) source->PlayOneShot(type);
}

void WindowManager::OpenWindow(GameObject& window) {
    bool wasClosing = false;
    // Finished or vanished entries are dropped in passing. A pending close of this window must be
    // stopped, or it would switch the reopened window off when its wait ends.
    std::erase_if(closing_, [&](const Closing& c) {
        if (!c.window || c.close.Done()) return true;
        if (c.window.get() != &window) return false;
        StopSequence(c.close);
        wasClosing = true;
        return true;
    });
    if (wasClosing && window.activeSelf())
        if (auto* animator = window.GetComponent<Animator>(); animator && animator->HasState(ui::UiWindow::kOpenClip))
            animator->Play(ui::UiWindow::kOpenClip);
    window.SetActive(true);
    SFXManager::PlaySFX(panelIn);
    if (EnvironmentCamera) EnvironmentCamera->SetEnabled(false);
}

void WindowManager::CloseWindow(GameObject& window) {
    if (auto* animator = window.GetComponent<Animator>()) animator->Play(ui::UiWindow::kCloseClip);
    SFXManager::PlaySFX(panelOut);
    std::erase_if(closing_, [](const Closing& c) { return !c.window || c.close.Done(); });
    closing_.push_back({Ref<GameObject>(window), StartSequence(Close(Ref<GameObject>(window)))});
}

Sequence WindowManager::Close(Ref<GameObject> window) {
    co_await Wait(kCloseTime);
    if (window) window->SetActive(false);
    // An unset callback counts as no style choice open.
    const bool styleChoiceOpen = selectObjectInTimeline && selectObjectInTimeline();
    if (EnvironmentCamera && !styleChoiceOpen) EnvironmentCamera->SetEnabled(true);
}
