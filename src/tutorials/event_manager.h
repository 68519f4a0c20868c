#pragma once
// Chooses the scripted event of a level: its children are the events, each named by
// its level number ("1", "14"). The board's and the level-start window's managers
// switch the level's event on at every showing; the main page's shows each once in
// the store's life.

#include "platform/scene.h"

class EventManager : public tav::Component {
public:
    // The manager of the main page, where each event is shown only once.
    bool forMainScene = false;

    // Switches on the child named `levelNumber`, if there is one.
    void RunEvent(int levelNumber);
};
