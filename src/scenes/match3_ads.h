#pragma once
// The level scene's rewarded videos: its "Adv Manager" and the two offers that ask
// it for a video. The win window's "Adv Window" doubles the coin total for a video;
// the out-of-moves window's "Additional Move By Adv" gives the moves on offer for one.
//
// Objects, by name:
//   "Adv Manager"                                  AdvManager: [0] the win total, [2] its video button,
//                                                  [3] the out-of-moves offer
//   "Canvas/Award/Adv Window"                      Button: ShowAd(DoubleCoins)
//   "Canvas/Out Of Move/Additional Move By Adv"    Button: ShowAd(FailWindow)
//   "Canvas/Message Window"                        MessageManager (the main page's layout): "No Internet",
//                                                  "No Complete Watching Adv"; "Panel/Button 0" asks again,
//                                                  every button closes it

class LevelManager;

namespace tav {

class GameObject;

class Runtime;

}  // namespace tav

void AddLevelVideoOffers(tav::Runtime& rt, ::LevelManager& session, tav::GameObject& counter3);
