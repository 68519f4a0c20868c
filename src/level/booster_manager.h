#pragma once
// The in-game booster bar of a level.

#include "platform/scene.h"

class BoosterManager : public tav::Component {
public:
    // Sets up the bar for `levelNumber`: which boosters it offers and their counts.
    void OpenBooster(int levelNumber);
};
