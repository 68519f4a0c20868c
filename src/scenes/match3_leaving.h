#pragma once
// The ways out of a level, added to the built "Match3" scene: the settings
// button of the quick buttons opens the exit window (the settings bar has no
// music or sound switches yet, so it opens straight to leaving); the exit
// window's close button shuts it again; and the curtain that closes over the
// whole level before the main page comes, so the player sees the level being
// left and presses nothing more.
//
// Objects, by name:
//   "Canvas/Quick Buttons/Settings Bar Closed"   Button: Settings.Exit
//   "Canvas/Exit Window/Close"                   Button: Settings.Continue
//   "Settings/Curtain"                           Canvas above the level's, Image over all of it

namespace tav {
class GameObject;
class Settings;

void AddLevelLeavingButtons(GameObject& canvas, Settings& settings);

}  // namespace tav
