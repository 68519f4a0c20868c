#pragma once
// The scripted events of the first levels (tutorials): one script per level.

#include "platform/scene.h"

class EventManager : public tav::Component {
public:
    // Starts the tutorial script of `level`, if it has one.
    void RunEvent(int level);
};
