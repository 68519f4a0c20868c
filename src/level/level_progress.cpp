// Paying a win and writing progress: the reward, the next level, the counters
// of the level run, and what is kept when the application quits mid-level.

#include "level/level_manager.h"
#include "level/reward_flight.h"
#include "level/scene_lookup.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "progress/number_counter.h"
#include "progress/player_keys.h"
#include "progress/settings.h"

using namespace tav;

void LevelManager::WinBackToMainScene() {
    const PlayerStore& store = runtime().store();
    const int coins = GetInt(store, keys::Coins), stars = GetInt(store, keys::Stars);
    SaveProgress();
    // The credit flies to the balances while the curtain waits.
    if (rewardFlight) rewardFlight->Fly(coins, GetInt(store, keys::Coins), stars, GetInt(store, keys::Stars));
    if (GameObject* submit = FindInScene(runtime(), "Submit")) submit->SetActive(false);
    if (GameObject* award = FindInScene(runtime(), "Award"))
        if (auto* sound = award->GetComponent<AudioSource>()) sound->Play();
}

void LevelManager::SaveProgress() {
    PlayerStore& store = runtime().store();
    if (useProgressStore) {
        // The win window's total already holds the level's base coins.
        // A rewarded video on the win window doubled the total it shows.
        const int multiple = GetInt(store, keys::Counter3Multiple) == 2 ? 2 : 1;
        store.DeleteKey(std::string(keys::Counter3Multiple.name));
        const int total = multiple * (Counter3 ? Counter3->num : TotalReward() + BaseReward());
        if (difficultyLevels.empty()) {
            AddInt(store, keys::Coins, total);
            AddInt(store, keys::Stars, 1);
        } else if (const DifficultyLevels* d = CurrentDifficulty()) {
            AddInt(store, keys::Coins, total);
            AddInt(store, keys::Stars, d->baseStars);
        } else {
            LogWarning("Level {} has difficulty {}, which is not defined; the win pays its coins and one star.", levelNumber, difficulty);
            AddInt(store, keys::Coins, total);
            AddInt(store, keys::Stars, 1);
        }
        SetInt(store, keys::FinalLevel, levelNumber + 1);
    }

    RefreshCurrencyLabels();
    SetRewardCounters();
    for (const Ref<NumberCounter>& counter : {Counter1, Counter2, Counter3})
        if (counter) counter->ShowTarget();  // no counting left

    SetInt(store, keys::PlayedTimes, 0);
    SetInt(store, keys::CoinConvertTimes, 0);

    if (continueToNextLevel) {
        if (!useProgressStore) {
            SetInt(store, keys::ContinueToNextLevel, 1);
            SetInt(store, keys::LastPlayedLevel, levelNumber);
        }
        runtime().ReloadScene();
        return;
    }
    SetInt(store, keys::ContinueToNextLevel, 0);
    SetInt(store, keys::LastPlayedLevel, 0);
    if (settings) settings->LoadMainPageWithDelay(false);
}

void LevelManager::OnApplicationQuit() {
    PlayerStore& store = runtime().store();
    SetInt(store, keys::ContinueToNextLevel, 0);
    SetInt(store, keys::LastPlayedLevel, 0);
    SetInt(store, keys::AutoPlayedTimes, 0);
    // A "One Shot" level counts as passed once it has been played, win or not.
    if (useProgressStore && IsOneShotLevel()) {
        SetInt(store, keys::FinalLevel, levelNumber + 1);
        SetInt(store, keys::PlayedTimes, 0);
        SetInt(store, keys::CoinConvertTimes, 0);
    }
}
