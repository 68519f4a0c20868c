#pragma once
// The ways out of a level, added to the built "Match3" scene: the settings
// button of the quick buttons opens the settings bar, whose exit button opens
// the exit window; the exit window's close button shuts it again.
//
// Objects, by name, under "Canvas":
//   "Quick Buttons/Settings Bar Closed"         Button: opens or shuts the bar
//   "Quick Buttons/Settings Bar Opened/Exit"    Button: Settings.Exit
//   "Exit Window/Close"                         Button: Settings.Continue

namespace tav {
class GameObject;
class Settings;

void AddLevelLeavingButtons(GameObject& canvas, Settings& settings);

}  // namespace tav
