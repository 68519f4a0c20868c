/*
 * Stores three boosters on each enabling, before the window redraws its buttons, and keeps the
 * arrow hidden until the delay has passed.
 */
#include "tutorials/window_tutorials.h"

#include "level/intro_to_match3_window.h"
#include "platform/runtime.h"
#include "progress/player_keys.h"

void EventForLevel0015::OnEnable() {
    if (arrow) arrow->SetActive(false);
    SetInt(runtime().store(), keys::PreGameBooster(boosterNumber), 3);
    if (intoWindow) intoWindow->ShowBoosters();
    StartSequence(ShowArrowLater());
}

tav::Sequence EventForLevel0015::ShowArrowLater() {
    co_await tav::Wait(kArrowDelay);
    if (arrow) arrow->SetActive(true);
}
