// Leaving a level: the curtain closes, a life is taken when the level was given
// up, and the main page loads.

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "progress/player_keys.h"
#include "progress/settings.h"

using tav::AudioSource;
using tav::PlayerStore;
using tav::Sequence;
using tav::Wait;

LevelManager* Settings::Level() const {
    // Without a grid there is no level; otherwise the grid's own LM reference is preferred, and
    // the component on the grid's object is the fallback. The result can be null, so callers test
    // it.
    if (!Grid) return nullptr;
    if (Grid->LM) return Grid->LM.get();
    return Grid->GetComponent<LevelManager>();
}

void Settings::LoadMainPage() { LoadMainPageWithDelay(true); }

void Settings::LoadMainPageWithDelay(bool decreaseLive) {
    if (loadingMainPage) return;
    // Set before the sequence starts, so a second press during the 1.5 s delay cannot start
    // another return and take another life.
    loadingMainPage = true;
    StartSequence(ReturnToMainPage(kReturnDelay, decreaseLive));
}

void Settings::LoadMainPageWithoutDelay(bool decreaseLive) {
    if (loadingMainPage) return;
    loadingMainPage = true;
    StartSequence(ReturnToMainPage(0, decreaseLive));
}

Sequence Settings::ReturnToMainPage(double delay, bool decreaseLive) {
    if (delay > 0) co_await Wait(delay);
    PlayerStore& store = runtime().store();

    // A "One Shot" level counts as passed even when it is left.
    if (LevelManager* level = Level(); decreaseLive && level && level->useProgressStore && level->IsOneShotLevel()) {
        // Leaving level 12 stores 13 here, and the two counters start again from 0 for it.
        SetInt(store, keys::FinalLevel, level->levelNumber + 1);
        SetInt(store, keys::PlayedTimes, 0);
        SetInt(store, keys::CoinConvertTimes, 0);
    }

    if (clappingSound) clappingSound->Stop();
    SetInt(store, keys::ShowFullCurtain, 1);
    if (Curtain) {
        Curtain->gameObject().SetActive(true);
        Curtain->SetEnabled(true);
        Curtain->Play(kCloseCurtain);
        if (auto* sound = Curtain->GetComponent<AudioSource>()) {
            sound->SetEnabled(true);
            sound->Play();
        }
    }

    // Taken before the last wait, so the new count is already stored when the main page loads.
    if (decreaseLive) AddInt(store, keys::currentLives, -1);

    // With the delay the page loads after 1.5 + 2.0 = 3.5 s, without it after 2.0 s.
    co_await Wait(kCurtainTime);
    runtime().LoadScene(kMainPageScene);
}
