#pragma once
// The main page's rewarded videos: its "Adv Manager" (the one the page made, or a new
// one) and every offer of the page
// that asks it for one. Called once the page's screen and windows are built.
//
// Objects, by name (below the page's canvas):
//   "Generals/Features/Adv"                    the free-coins button (MainPageSettings shows it): SimpleAdv and its
//                                              CountDownTimer; "Timer Background/Timer" shows the cool-down
//   "Generals/Features/Nivaro"                 the promotional gift (from level 6, once)
//   "Intro Window/Panel/Add Movement By Adv"   two extra moves for a video (asked by IntroToMatch3Window)
//   "Message Window/Panel/Button 0"            "again": the last video asked for once more
//   "Message Window/Panel/Button 6"            closes "Award 100 Coins", paying its coins
// The lucky spin's video spin and the task window's video button (when the page has
// them) ask the same manager.

class AdvManager;

namespace ui {
class Screen;
}

class TaskManager;

namespace tav {
class Runtime;
}  // namespace tav

void WireVideos(tav::Runtime& rt, const ui::Screen& screen);

// The task window's video button asks `adv`; its reward reads the window's task number.
void ConnectTaskWindow(AdvManager& adv, TaskManager& tasks);
