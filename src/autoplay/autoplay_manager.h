#pragma once
// The automatic player: plays a level by itself, logs every attempt, and in
// range mode reloads the scene to play a series of levels.

#include "platform/ref.h"
#include "platform/scene.h"

class LevelManager;
class MyGrid;

class AutoplayManager : public tav::Component {
public:
    bool autoplayThisLevel = false;  // play the level the session is configured with
    bool autoplayRange = false;      // play autoplayFrom..autoplayTo, autoPlayRepeats times each
    int autoplayFrom = 0, autoplayTo = 0;
    int autoPlayRepeats = 0;
    bool useCustomMoveLimit = false;
    int customMoveLimit = 0;
    float timeScale = 1;
    bool logResult = false;

    tav::Ref<LevelManager> LM;
    tav::Ref<MyGrid> myGrid;
    int xDim = 0, yDim = 0;

    // ---- Operations (defined with the automatic player) ---------------------
    void Autoplay();
};
