/*
 * Ties scene names to their builder functions and picks the start scene: the first registered name
 * in the order Intro, MainPage, Match3, or null when none is registered.
 */
#include "scenes/scenes.h"

#include "platform/runtime.h"
#include "scenes/main_page_scene.h"
#include "scenes/match3_scene.h"

using tav::Runtime;

void RegisterGameScenes(Runtime& rt) {
    // Scene builders add themselves here as they come.
    rt.RegisterScene("Intro", [](Runtime& r) { BuildIntroScene(r); });
    rt.RegisterScene("MainPage", [](Runtime& r) { BuildMainPageScene(r); });
    rt.RegisterScene("Match3", [](Runtime& r) { BuildMatch3Scene(r); });
}

const char* FirstScene(const Runtime& rt) {
    for (const char* name : {"Intro", "MainPage", "Match3"})
        if (rt.HasScene(name)) return name;
    return nullptr;
}
