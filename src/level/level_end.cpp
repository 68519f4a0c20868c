// The end presentations of a level: waiting for the board to settle after the
// last move, the out-of-moves window with its offer, the win window, and the
// automatic player's bookkeeping of every finished attempt.

#include "autoplay/autoplay_manager.h"
#include "board/my_grid.h"
#include "level/level_manager.h"
#include "level/scene_lookup.h"
#include "platform/runtime.h"
#include "platform/services.h"
#include "presentation/persian_digits.h"
#include "progress/player_keys.h"

using namespace tav;

namespace {
constexpr double kSettleCheck = 0.5;      // how often a waiting end looks at the board again
constexpr double kBeforeWindow = 0.9;     // play is off this long before an end window
constexpr double kOfferShown = 0.55;      // the offer is filled in this long before the window
constexpr double kOutOfMoveIcons = 0.65;  // SettingOutOfMoveWindow's delay
}  // namespace

Animator* LevelManager::CanvasAnimator() const {
    GameObject* canvas = FindInScene(runtime(), "Canvas");
    return canvas ? canvas->GetComponent<Animator>() : nullptr;
}

Sequence LevelManager::LoseAfterDelay() {
    co_await Wait(kSettleCheck);
    while (Board() && Board()->boardIsBusy) co_await Wait(kSettleCheck);
    // The last move's cascade may have reached the goals: the win takes over.
    if (AllGoalsComplete()) co_return;

    lose = true;
    auto icon = [&](int type) -> Sprite {
        return type >= 0 && type < static_cast<int>(GoalsTypes.size()) ? GoalsTypes[static_cast<size_t>(type)]
                                                                        : Sprite{};
    };
    if (Goal1InOutOfMove) Goal1InOutOfMove->sprite = icon(Goal1Type);
    if (Goal2InOutOfMove) Goal2InOutOfMove->sprite = icon(Goal2Type);
    ShowGoalsMissingInOutOfMove();
    if (!TwoGoals) CentreSingleGoal(Goal1InOutOfMove, Goal2InOutOfMove, OutOfMoveWindow);
    DestroyCompletedGoalIconsInOutOfMove();
    RefreshCurrencyLabels();
    // The balance may have been hidden by an earlier purchase on this level.
    if (Coin) Coin->color.a = 1;
    if (CoinsTotal) CoinsTotal->gameObject().SetActive(true);
    StartSequence(PlayAnimation(kOutOfMove));
}

void LevelManager::ShowGoalsMissingInOutOfMove() {
    auto show = [](const Ref<Image>& icon, int missing) {
        if (!icon) return;
        if (GameObject* counter = icon->gameObject().Find("Badge/Counter"))
            if (auto* label = counter->GetComponent<Text>()) label->SetText(PersianNumber(missing));
    };
    show(Goal1InOutOfMove, Goal1Number);
    show(Goal2InOutOfMove, Goal2Number);
}

void LevelManager::DestroyCompletedGoalIconsInOutOfMove() {
    if (IsGoal1Complete && Goal1InOutOfMove) runtime().Destroy(Goal1InOutOfMove->gameObject());
    if ((!TwoGoals || IsGoal2Complete) && Goal2InOutOfMove) runtime().Destroy(Goal2InOutOfMove->gameObject());
}

Sequence LevelManager::SettingOutOfMoveWindow() {
    co_await Wait(kOutOfMoveIcons);
    DestroyCompletedGoalIconsInOutOfMove();
}

void LevelManager::AutoplayBookkeeping(const std::string& AnimationName) {
    const bool won = AnimationName == kCompleteLevel;
    // Buying moves back is not an attempt of its own.
    if (!won && AnimationName != kOutOfMove) return;
    PlayerStore& store = runtime().store();
    SetInt(store, keys::LastPlayedLevel, levelNumber);
    AutoplayManager* player = autoplayManager.get();
    if (!player) return;
    if (player->logResult) player->SaveAutoplayResult(levelNumber, moveNumber - CurrentMoveNumber, won);
    if (!player->autoplayRange) return;
    const int plays = GetInt(store, keys::AutoPlayedTimes);
    if (player->autoPlayRepeats == plays + 1 && levelNumber == player->autoplayTo) {
        // The range run is over: the scene stays on its end window.
        SetInt(store, keys::LastPlayedLevel, 0);
        SetInt(store, keys::AutoPlayedTimes, 0);
        return;
    }
    SetInt(store, keys::AutoPlayedTimes, plays + 1);
    store.Save();
    runtime().ReloadScene();
}

Sequence LevelManager::PlayAnimation(std::string AnimationName) {
    if (autoPlay) AutoplayBookkeeping(AnimationName);

    SetPlay(false);
    if (quickButtonsClose) quickButtonsClose->SetActive(false);
    co_await Wait(kBeforeWindow);

    if (AnimationName == kOutOfMove) {
        const int playedTimes = AddInt(runtime().store(), keys::PlayedTimes, 1);
        moveNumber = OfferedMoves(playedTimes, extraMovesFromPurchases);
        requiredCoins = PriceOfExtraMoves(requiredCoinsList, coinConvertTimes);
        ShowNumber(RequiredCoinsForThisPurchase, requiredCoins);
        ShowNumber(AdditonalMoves, moveNumber);
        co_await Wait(kOfferShown);
    }

    Animator* canvas = CanvasAnimator();
    if (canvas) canvas->SetEnabled(true);

    if (AnimationName == kCompleteLevel) {
        while (Board() && Board()->boardIsBusy) co_await Wait(kSettleCheck);
        AccessoriesWindow();
        if (IsOneShotLevel()) {
            if (bigStar2) bigStar2->gameObject().SetActive(true);
            if (bigStar3) bigStar3->gameObject().SetActive(true);
        }
    }

    canvas = CanvasAnimator();  // looked up again: time has passed
    if (canvas) canvas->Play(AnimationName);

    if (AnimationName == kOutOfMove) {
        while (Board() && Board()->boardIsBusy) co_await Wait(kSettleCheck);
        if (auto* sound = GetComponent<AudioSource>(); sound && loseSound) sound->PlayOneShot(loseSound);
        DestroyCompletedGoalIconsInOutOfMove();
    }

    // The level ends; the win window stays up.
    if (AnimationName == kCompleteLevel) gameObject().SetActive(false);
}

void LevelManager::AccessoriesWindow() {
    if (AdWindow) AdWindow->SetActive(runtime().random().Value() > 0.5f);
}
