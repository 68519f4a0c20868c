#pragma once
// The window that sells in-game boosters: opened from the bar when the player
// taps a booster of which none is left. It shows the booster's icon, its name as
// an image and its price, and sells three for coins.

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class BoosterProperties : public tav::Component {
public:
    // Once they ran out, a purchase brings the booster's count back to this.
    static constexpr int kBoostersPerPurchase = 3;
    // How long the out-of-coins panel stays up after a press of the buy button.
    static constexpr double kOutOfCoinSeconds = 4.0;
    // How long the closing animation plays before the window goes.
    static constexpr double kCloseSeconds = 1.2;

    int type = 1;  // the booster on sale, 0..4 (hammer, broom, kettle bell, fan, glove)
    tav::Ref<tav::Image> boosterIcon;
    std::vector<tav::Sprite> boosterIcons;  // per booster
    tav::Ref<tav::Image> boosterText;
    std::vector<tav::Sprite> boosterTexts;  // per booster: its name as an image
    tav::Ref<tav::Text> boosterName;        // the name written, where no image carries it
    std::vector<std::string> boosterNames;  // per booster
    tav::Ref<tav::Text> boosterDescription;        // what the booster does
    std::vector<std::string> boosterDescriptions;  // per booster
    tav::Ref<tav::Text> boosterPrice;
    std::vector<int> boosterPrices;  // coins per purchase, per booster; scene
    std::vector<tav::Ref<tav::Text>> boosterCounts;  // the bar's five count labels
    tav::Ref<tav::GameObject> OutOfCoin;  // the panel that says the coins do not suffice
    tav::AudioClip panelOut;              // played when the window closes
    tav::Ref<tav::Text> coinsNumber;      // the coin balance

    // Every time the window is shown the out-of-coins panel starts hidden.
    void OnEnable() override;

    // Fills the window for booster `index` (0..4) and shows it. False (and a log
    // line) for a booster the window has no entry for.
    bool ShowFor(int index);

    // The buy button: three of the booster for its price in coins, or the
    // out-of-coins panel when the balance is short.
    void BuyBooster();
    // The close button: the closing animation and sound, then the window goes.
    void CloseWindow();

    // The price of the booster on sale; -1 when the list has no entry for it.
    int Price() const;

private:
    tav::Sequence HideOutOfCoinLater();
    tav::Sequence DeactivateLater();
    tav::SequenceHandle hideOutOfCoin_;
};
