#include "scenes/scenes.h"

#include "platform/runtime.h"

namespace tav {

void RegisterGameScenes(Runtime& rt) {
    (void)rt;  // scene builders add themselves here as they come
}

const char* FirstScene(const Runtime& rt) {
    for (const char* name : {"Intro", "MainPage", "Match3"})
        if (rt.HasScene(name)) return name;
    return nullptr;
}

}  // namespace tav
