#pragma once
// The main page "MainPage" and the start-up scene "Intro".
//
// "MainPage", objects by name:
//   "Main Camera"       Camera, PanZoom (pans and zooms the garden within its bounds)
//   "Backdrop"          SpriteRenderer: the garden and the house plot, larger than the screen
//   "SFX"               SFXManager with its sound player
//   "Window Manager"    WindowManager (disables the camera control while a window is open)
//   "Music"             AudioSource: the page's tune, looping ("music/main page")
//   "Canvas"            Canvas with the screen of data/ui/main_page.json:
//     "Top Bar"         "Level/Level Number", "Coins", "Stars", "Paper Money" (chips, "Label")
//     "Lives"           "Heart", "Count", "Timer And Add Lives" ("Timer"), "Lives Is Complete"
//     "Profile", "Features" ("Lucky Spin", "Adv", "Leaderboard"), "Settings", "Play",
//     "Version Code"
//     windows: "Settings Window", "Exit Window", "Refill Window", "Intro Window",
//              "No Level", "Profile Window", "Test Panel", "Message Window"
//              (each with "Dim" and "Panel"; their parts are below "Panel")
//   "Curtain"           Canvas over everything, Animator ("Close Curtain")
//   "Animation"         KeyframePlayer
//
// "Intro": the splash of data/ui/intro.json and the Intro component, which
// records the launch and loads "MainPage" on its first frame.

namespace tav {

class Runtime;

}  // namespace tav

void BuildMainPageScene(tav::Runtime& rt);
void BuildIntroScene(tav::Runtime& rt);
