#pragma once
// The boosters' part of the level scene's interface: the bar of in-game boosters
// beside the board, the page that dims the screen while one is armed (with its
// cancel button), and the window that sells them.
//
//   <canvas>
//     "Booster Bar"               BoosterManager
//       "Hammer" ... "Glove"      Button, Image; a tap arms that booster
//         "Badge"                 Image
//           "Count"               Text: the count, or "+"
//     "Black Page For Boosters"   inactive until a booster is armed; while shown it
//                                 darkens the level's background (not the board)
//       "Booster"                 Image: the armed booster
//       "Cancel"                  Button: disarms
//     "Buy Booster"               Animator ("CloseBuyBooster")
//       "Window"                  BoosterProperties, Image, AudioSource (inactive)
//         "Icon", "Name"          Images of the booster on sale
//         "Price", "Coins"        Text: its price, the coin balance
//         "Buy", "Close"          Buttons
//         "Out Of Coin"           the panel shown when the coins do not suffice

#include "level/booster_manager.h"
#include "level/booster_properties.h"
#include "level/match3_content.h"
#include "platform/ref.h"
#include "platform/scene.h"

class MyGrid;

struct BoosterInterface {
    tav::Ref<BoosterManager> bar;
    tav::Ref<tav::GameObject> blackPage;
    tav::Ref<BoosterProperties> buyWindow;
};

// Builds the booster interface under `canvas` (an interface root laid out in
// reference pixels) and wires it to `grid`: the grid's boosterManager,
// BlackPageForBoosters, BoostersProperties and buybooster, and its `canvas`
// animator (the one on `canvas`, added when missing). Prices and opening levels
// come from `content`. Call it before the board object is enabled, so that the
// board opens the bar for its level.
BoosterInterface BuildBoosterInterface(tav::GameObject& canvas, MyGrid& grid, const Match3Content& content);
