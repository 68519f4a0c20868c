#pragma once
// The start-up step of the first scene, "Intro": it records the launch and loads
// the main page.

#include "platform/scene.h"

class Intro : public tav::Component {
public:
    static constexpr const char* kMainPageScene = "MainPage";

    // Asks for 60 frames per second, records the launch ("ShowFullCurtain" 0, "ID" the
    // first time, "NumberOfEnteries" + 1), plays its own sound when effects are on,
    // and loads "MainPage".
    void LoadMainPage();
    // The start-up scene calls it on its first frame.
    void Start() override { LoadMainPage(); }
};
