#pragma once
// The developer panel: one button each to change the balances, the game's speed
// and the next cutscene. No lower limit: a balance may go below zero.

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class TestPanel : public tav::Component {
public:
    tav::Ref<tav::Text> starsInUI, paperMoneyOnStoreUI, CoinsOnStoreUI;

    void IncreaseStar();
    void DecreaseStar();
    // Global game speed + 1 (1, 2, 3 ...).
    void IncreaseSpeed();
    // "NextCutsceneNumber" + 1.
    void DecreaseCutsceneNumber();
    void IncreasePapermoney();
    void DecreasePapermoney();
    void IncreaseCoin();
    void DecreaseCoin();
};
