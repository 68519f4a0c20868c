/*
 * Finds the first child whose whole name is the level's number and activates it, after checking
 * and setting a stored mark if the manager serves the main page.
 */
#include "tutorials/event_manager.h"

#include <charconv>

#include "platform/runtime.h"
#include "progress/player_keys.h"

namespace {

// A child's name as a level number; names that are not plain decimals match nothing.
bool NamesLevel(const std::string& name, int level) {
    int value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // The end check refuses trailing text: "14b" parses as 14 but stops before the "b".
    return error == std::errc() && end == name.data() + name.size() && value == level;
}

}  // namespace

void EventManager::RunEvent(int levelNumber) {
    tav::GameObject* event = nullptr;
    for (const auto& child : gameObject().children())
        if (NamesLevel(child->name, levelNumber)) {
            event = child.get();
            break;
        }
    if (!event) return;
    if (forMainScene) {
        tav::PlayerStore& store = runtime().store();
        const NamedIntKey shown = keys::EventForMainBasedOnLevel(levelNumber);
        // The mark's presence counts, not its value.
        if (store.HasKey(shown.name)) return;
        SetInt(store, shown, 1);
    }
    event->SetActive(true);
}
