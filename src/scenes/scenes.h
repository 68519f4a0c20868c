#pragma once
// Every scene of the game, registered by name with the runtime.

namespace tav {

class Runtime;

}  // namespace tav

// Registers "Intro", "MainPage", "Match3" (those that exist so far).
void RegisterGameScenes(tav::Runtime& rt);
// The scene the game starts in.
const char* FirstScene(const tav::Runtime& rt);
