#pragma once
// The level scene "Match3": the board with its level session, the goal panel
// and move counter, the win and out-of-moves windows, and the settings bar.
//
// Objects, by name:
//   "Main Camera"                  Camera, BoardCamera (fits the board into its area)
//   "Background"                   SpriteRenderer (the random level background, over the whole view)
//   "Level"                        MyGrid (off until the session enables it), LevelManager,
//                                  AutoplayManager, AudioSource (goal sounds; on after 3 s)
//     "Match Audios"               the match sounds, switched on 3 s after the start
//   "Canvas"                       Canvas, Animator (the end presentations)
//     "Top Bar"                    "Panel Left" (move counter) with "Moves" (+ warning Animator)
//                                  and "Moves Caption"; "Panel Right" (goal panel) with
//                                  "Goal 1" / "Goal 2" (Image, "Tick", "Counter");
//                                  "Level" with "Caption" and "Level Number"
//     "Quick Buttons"              "Settings Bar Closed", "Settings Bar Opened"
//     "Booster Bar", "Black Page For Boosters", "Buy Booster"
//                                  the in-game boosters (level/booster_ui.h)
//     "Black Page"                 dims the level under a window
//     "Award"                      the win window: "Title", "Counter1".."Counter3" with their
//                                  captions, "Submit", "Big Star 2", "Big Star 3", "Adv Window"
//     "Out Of Move"                OutOfMove: "Title", "Goal 1", "Goal 2", "Moves", "Buy" (with
//                                  "Price"), "Leave", "Close", "Coin", "Coins", "Star Label",
//                                  "Stars", "Additional Move By Adv", "Out Of Coin"
//     "Exit Window"                the exit window: "Title", "Goal 1", "Goal 2", "Text", "Leave"
//   "Settings"                     Settings
//     "Curtain"                    Animator with its sound, closes before the main page
//   "Animation"                    KeyframePlayer: shows what every animator of the scene plays
//
// The interface is laid out in reference pixels of the 1080 x 1920 portrait layout
// (origin at the centre, y up), each window's parts where its picture has room for them.

#include <functional>

#include "platform/presentation.h"

namespace tav {
class Runtime;
class GameObject;
}  // namespace tav

// The words on the interface's cream plates (unless the level's theme colours them),
// and on its red ribbons and buttons.
inline constexpr tav::Color kTextOnPlate{0.35f, 0.2f, 0.06f, 1};
inline constexpr tav::Color kTextOnRibbon{1, 0.965f, 0.9f, 1};

// Builds the scene into `rt`. `configure` runs on the "Level" object before the
// scene wakes up (tests and tools change the session's values there).
void BuildMatch3Scene(tav::Runtime& rt, const std::function<void(tav::GameObject& level)>& configure = {});

// Lets the automatic player play `levelNumber` once by itself (a range of one level),
// so that the scene stays on the window that ends it. For a `configure` of
// BuildMatch3Scene (screenshots, tests).
void PlayLevelByItself(tav::GameObject& level, int levelNumber);
