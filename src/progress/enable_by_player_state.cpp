/*
 * Reads a store key once, at start, and switches off the object, its sound source or both if the
 * key is absent or zero; the audio switch later works on that same source without looking at the
 * key.
 */
#include "progress/enable_by_player_state.h"

#include "platform/presentation.h"
#include "platform/runtime.h"

using tav::AudioSource;
using tav::PlayerStore;
using tav::Runtime;

void EnableByPlayerState::Start() {
    const PlayerStore& store = runtime().store();
    if (store.HasKey(playerStateKey) && store.GetInt(playerStateKey, 0) != 0) return;
    if (disableAudio)
        if (auto* audio = GetComponent<AudioSource>()) audio->SetEnabled(false);
    if (disableObject) gameObject().SetActive(false);
}

void EnableByPlayerState::SwitchAudio(bool on) {
    if (!disableAudio) return;
    auto* audio = GetComponent<AudioSource>();
    if (!audio) return;
    audio->SetEnabled(on);
    if (on) audio->Play();
}

void EnableByPlayerState::SwitchAudioOfAll(Runtime& rt, bool on) {
    for (auto* c : rt.FindComponents<EnableByPlayerState>(true)) c->SwitchAudio(on);
}
