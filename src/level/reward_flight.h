#pragma once
// The win window's last moment: once the player confirms, coins fly from the total to
// the coin balance and a star to the star balance, and each balance counts up to what
// the win credited while the curtain waits to close.

#include <string>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class RewardFlight : public tav::Component {
public:
    static constexpr int kMostCoins = 8;          // coins drawn flying, whatever the sum
    static constexpr double kFlightTime = 0.55;   // each picture's flight
    static constexpr double kBetweenStarts = 0.07;

    // Where the pictures start (the total's plate, the window's star) and land, all
    // children of one interface object.
    tav::Ref<tav::GameObject> coinsFrom, starsFrom;
    tav::Ref<tav::Text> coinsBalance, starsBalance;
    std::string coinSprite = "ui/coin", starSprite = "ui/star";

    // The balances shown before the win was credited (filled when the window opens).
    void ShowBalances(int coins, int stars);
    // Flies the credit in: coins from `coinsBefore` to `coinsAfter`, stars likewise.
    // Done within kMostCoins * kBetweenStarts + kFlightTime seconds.
    void Fly(int coinsBefore, int coinsAfter, int starsBefore, int starsAfter);
    bool flying() const { return flying_ > 0; }

private:
    tav::Sequence FlyOne(std::string sprite, tav::Ref<tav::GameObject> from, tav::Ref<tav::Text> to, double delay,
                         int shownAfter);
    int flying_ = 0;
};
