#pragma once
// Shows an object, or lets its sound play, only while a store key is non-zero.
// An absent key hides it too: the object waits for the moment its key is written.

#include <string>

#include "platform/scene.h"

class EnableByPlayerState : public tav::Component {
public:
    std::string playerStateKey;
    bool disableObject = true;
    bool disableAudio = false;

    void Start() override;

    // The main page's sound-effects switch: for components with disableAudio set,
    // turns their sound source off, or on and playing.
    void SwitchAudio(bool on);
    // Applies SwitchAudio to every such component of the running scene.
    static void SwitchAudioOfAll(tav::Runtime& rt, bool on);
};
