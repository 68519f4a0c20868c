/*
 * Runs the timed steps around a cutscene: starting one sets its number and begins a one-second
 * wait. ActingObjects waits for the dialogue's flag and then lets DisableAnimator give the camera
 * and the page back.
 */
#include "story/cutscene_manager.h"

#include "platform/runtime.h"
#include "progress/player_keys.h"

using tav::PlayerStore;
using tav::Sequence;
using tav::Wait;
using tav::WaitUntil;

Sequence CutsceneManager::WaitASecond() { co_await Wait(1.0); }

void CutsceneManager::StartCutscene(int number) {
    cutsceneNumber = number;
    StartSequence(WaitASecond());
}

void CutsceneManager::StartNextCutscene() {
    cutsceneNumber = runtime().store().GetInt(std::string(keys::NextCutsceneNumber.name), 0);
    StartSequence(WaitASecond());
}

Sequence CutsceneManager::ActingObjects() {
    PlayerStore& store = runtime().store();
    // The counter is stored before the wait, so it has moved on even if the dialogue is never
    // finished.
    store.SetInt(std::string(keys::NextCutsceneNumber.name), store.GetInt(std::string(keys::NextCutsceneNumber.name), 0) + 1);
    co_await WaitUntil([this] { return WaitForDialogueIsFinised(); });
    co_await DisableAnimator();
}

Sequence CutsceneManager::DisableAnimator() {
    co_await Wait(1.0);
    if (isoCamera) isoCamera->SetEnabled(false);
    if (cameraPanZoom) cameraPanZoom->SetEnabled(true);
    if (generalUI) generalUI->SetActive(true);
    co_await Wait(1.5);
    if (man) man->ResetAnimatorParameters();
    if (woman) woman->ResetAnimatorParameters();
}
