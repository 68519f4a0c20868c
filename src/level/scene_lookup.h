#pragma once
// Finding the level scene's named interface objects ("Canvas", "Submit", "Award").

#include <string_view>

#include "platform/runtime.h"

namespace tav {

// A root object of that name, else the first object of that name below any root.
inline GameObject* FindInScene(Runtime& rt, std::string_view name) {
    if (GameObject* root = rt.Find(name)) return root;
    for (auto& r : rt.roots())
        if (GameObject* found = r->FindDeep(name)) return found;
    return nullptr;
}

}  // namespace tav
