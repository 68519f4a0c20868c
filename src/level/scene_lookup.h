#pragma once
// Finding the level scene's named interface objects ("Canvas", "Submit", "Award").

#include <string_view>

#include "platform/runtime.h"

// A root object of that name, else the first object of that name below any root.
inline tav::GameObject* FindInScene(tav::Runtime& rt, std::string_view name) {
    if (tav::GameObject* root = rt.Find(name)) return root;
    for (auto& r : rt.roots())
        if (tav::GameObject* found = r->FindDeep(name)) return found;
    return nullptr;
}

