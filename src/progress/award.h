#pragma once
// The reward window: credits a prize of one of ten kinds, shows its picture and
// "×" with the count, while a gift box opens behind it.

#include <functional>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class Award : public tav::Component {
public:
    enum class AwardType {
        Empty = 0,
        Coin = 1,
        Star = 2,
        RocketAndBomb = 3,
        Rainbow = 4,
        MultiplePaperplain = 5,
        Hammer = 6,
        Broom = 7,
        KettleBell = 8,
        Fan = 9,
        Glove = 10,
    };
    static constexpr const char* kOpenGiftBox = "Open_GiftBox";

    tav::Ref<tav::Text> coins, stars;  // the balances on the page
    tav::Ref<tav::Text> message;
    tav::Ref<tav::GameObject> luckySpin;  // the lucky-spin window
    tav::Ref<tav::Animator> giftBox;
    tav::Ref<tav::Image> gift;
    std::vector<tav::Sprite> giftSprites;  // one per award type, from Coin on

    // How the window opens; switched on when the scene sets none.
    std::function<void(tav::GameObject&)> openWindow;
    // Sets the lucky spin's prize tier (its SetLevelOfAward); stored directly
    // under "LevelOfAward" when the scene sets none.
    std::function<void(int)> setLevelOfAward;

    void OnEnable() override;
    void OnDisable() override;

    // Shows the window and credits `count` of the prize `type` (an AwardType value);
    // an unknown type credits nothing.
    void PresentAwardToPlayer(int type, int count);
    void PresentAwardToPlayer(AwardType type, int count) { PresentAwardToPlayer(static_cast<int>(type), count); }
};
