#include "tutorials/event_manager.h"

// No level has a tutorial script yet.
void EventManager::RunEvent(int /*level*/) {}
