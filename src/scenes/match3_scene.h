#pragma once
// The level scene "Match3": the board with its level session, the goal panel
// and move counter, the win and out-of-moves windows, and the settings bar.
//
// Objects, by name:
//   "Main Camera"                  Camera
//   "Background"                   SpriteRenderer (the random level background)
//   "Level"                        MyGrid (off until the session enables it), LevelManager,
//                                  AutoplayManager, AudioSource (goal sounds; on after 3 s)
//     "Match Audios"               the match sounds, switched on 3 s after the start
//   "Canvas"                       Canvas, Animator (the end presentations)
//     "Top Bar"                    "Level Number", "Moves" (+ warning Animator),
//                                  "Goal 1" / "Goal 2" (Image, "Tick", "Counter"),
//                                  "Coin", "Coins", "Stars", "Panel Left", "Panel Right"
//     "Quick Buttons"              "Settings Bar" with the exit button
//     "Booster Bar", "Black Page For Boosters", "Buy Booster"
//                                  the in-game boosters (level/booster_ui.h)
//     "Black Page"                 dims the level under a window
//     "Award"                      the win window: "Counter1".."Counter3", "Submit",
//                                  "Big Star 2", "Big Star 3", "Adv Window"
//     "Out Of Move"                OutOfMove: "Goal 1", "Goal 2", "Price", "Moves", "Buy",
//                                  "Leave", "Close", "Additional Move By Adv", "Out Of Coin"
//     "Exit Window"                the exit window
//   "Settings"                     Settings
//     "Curtain"                    Animator with its sound, closes before the main page

#include <functional>

namespace tav {
class Runtime;
class GameObject;

// Builds the scene into `rt`. `configure` runs on the "Level" object before the
// scene wakes up (tests and tools change the session's values there).
void BuildMatch3Scene(Runtime& rt, const std::function<void(GameObject& level)>& configure = {});

// The stand-in main page: shows "FinalLevel" and a play button that loads "Match3".
void BuildMainPageStandIn(Runtime& rt);

}  // namespace tav
