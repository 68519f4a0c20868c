#pragma once
// The tutorials of the level-start window: its EventManager switches a level's event on
// each time the window shows that level.

#include "platform/ref.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class IntroToMatch3Window;

// Level 15: the first pre-game booster. Three of it are given, the window's booster
// buttons show them, and a moment later the arrow points at the booster to choose.
class EventForLevel0015 : public tav::Component {
public:
    static constexpr double kArrowDelay = 0.9;

    int boosterNumber = 1;
    tav::Ref<IntroToMatch3Window> intoWindow;
    tav::Ref<tav::GameObject> arrow;

    void OnEnable() override;

private:
    tav::Sequence ShowArrowLater();
};
