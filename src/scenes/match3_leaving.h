#pragma once
// The ways out of a level, added to the built "Match3" scene: the settings
// button of the quick buttons opens the exit window, the level's pause panel with
// its music and sound-effect switches; the exit window's close button shuts it
// again; and the curtain that closes over the whole level before the main page
// comes, so the player sees the level being left and presses nothing more.
//
// Objects, by name:
//   "Canvas/Quick Buttons/Settings Bar Closed"   Button: Settings.Exit
//   "Canvas/Exit Window/Close"                   Button: Settings.Continue
//   "Canvas/Exit Window/Music"                   Button: Settings.SwitchMusic
//   "Canvas/Exit Window/Audio Effects"           Button: Settings.SwitchAudioEffects
//   "Settings"                                   AudioSource: the level's tune ("music/level")
//   "Settings/Curtain"                           Canvas above the level's, Image over all of it

class Settings;

namespace tav {
class GameObject;
class Runtime;
}  // namespace tav

void AddLevelLeavingButtons(tav::GameObject& canvas, Settings& settings);
// The switches and the tune; once the whole scene is built, since the effects switch
// holds every sound source of the level but the tune's and the curtain's.
void AddLevelSoundSwitches(tav::Runtime& rt, tav::GameObject& canvas, Settings& settings);
