#pragma once
// The ways out of a level, added to the built "Match3" scene: the settings
// button of the quick buttons opens the exit window (the settings bar has no
// music or sound switches yet, so it opens straight to leaving); the exit
// window's close button shuts it again.
//
// Objects, by name, under "Canvas":
//   "Quick Buttons/Settings Bar Closed"   Button: Settings.Exit
//   "Exit Window/Close"                   Button: Settings.Continue

namespace tav {
class GameObject;
class Settings;

void AddLevelLeavingButtons(GameObject& canvas, Settings& settings);

}  // namespace tav
