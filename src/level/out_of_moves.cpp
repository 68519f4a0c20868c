// The out-of-moves offer: how many moves, at what price, buying them with coins,
// and the two ways of leaving the window.

#include "board/my_grid.h"
#include "level/level_manager.h"
#include "platform/runtime.h"
#include "progress/player_keys.h"
#include "progress/settings.h"

using namespace tav;

namespace {
constexpr int kUsualOffer = 5;
constexpr int kGrowingOfferFrom = 4;  // times out of moves on one level
constexpr int kLargestOffer = 35;
constexpr int kPriceWithoutList = 900;
}  // namespace

int LevelManager::OfferedMoves(int playedTimes, bool extraMovesFromPurchases) {
    if (!extraMovesFromPurchases || playedTimes < kGrowingOfferFrom) return kUsualOffer;
    // 4 -> 10, 5 -> 15, ... 8 -> 30, then 35 for good.
    return playedTimes <= 8 ? 5 * playedTimes - 10 : kLargestOffer;
}

int LevelManager::PriceOfExtraMoves(const std::vector<int>& requiredCoinsList, int purchases) {
    if (requiredCoinsList.empty()) return kPriceWithoutList;
    // A stored count below zero is taken as no purchase yet.
    const size_t index = purchases < 0 ? 0 : static_cast<size_t>(purchases);
    return index < requiredCoinsList.size() ? requiredCoinsList[index] : requiredCoinsList.back();
}

void LevelManager::ConvertCoinToMove() {
    // The player chose to leave: the curtain is closing, coins bought nothing now.
    if (settings && settings->loadingMainPage) return;
    PlayerStore& store = runtime().store();
    if (GetInt(store, keys::Coins) < requiredCoins) {
        if (OutOfCoin) OutOfCoin->SetActive(true);
        if (Animator* canvas = CanvasAnimator()) canvas->Play(kOutOfCoin);
        return;
    }
    ShowNumber(CoinsTotal, AddInt(store, keys::Coins, -requiredCoins));
    if (Coin) Coin->color.a = 0;
    if (CoinsTotal) CoinsTotal->gameObject().SetActive(false);
    AddMove(moveNumber);
    ++coinConvertTimes;
    SetInt(store, keys::CoinConvertTimes, coinConvertTimes);
}

void LevelManager::AddMove(int value) {
    CurrentMoveNumber = value;
    ShowMoves();
    StartSequence(PlayAnimation(kOutOfMoveBack));
    if (OutOfMove) OutOfMove->SetActive(false);
    lose = false;
    SetPlay(true);
    // A press made while no moves were left forbade refills to give play back.
    if (MyGrid* board = Board()) board->canEnableGamePlayAfterFill = true;
    if (quickButtonsClose) quickButtonsClose->SetActive(true);
}

void LevelManager::ShowAdvButtonRandomy() {
    const bool wasShown = showAd;
    showAd = !showAd;
    if (wasShown || (additionalMoveByAdv && additionalMoveByAdv->activeSelf())) {
        if (settings) settings->LoadMainPageWithoutDelay(true);
        return;
    }
    if (OutOfCoin) runtime().Destroy(OutOfCoin.get());
    if (additionalMoveByAdv) additionalMoveByAdv->SetActive(true);
}

void OutOfMove::Exit() {
    if (additionalMove && additionalMove->activeSelf()) {
        if (settings) settings->LoadMainPageWithoutDelay(true);
        return;
    }
    // The offer takes the not-enough-coins panel's place, as the window's leave button does.
    if (outOfCoin) runtime().Destroy(outOfCoin.get());
    if (additionalMove) additionalMove->SetActive(true);
}
