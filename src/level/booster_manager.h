#pragma once
// The in-game booster bar of a level: five buttons beside the board (hammer,
// broom, kettle bell, fan, glove), each showing how many the player owns, or
// "+" when none is left and a tap opens the buy window instead.
//
// A button object looks like this:
//   <button>            Button (its click arms booster i + 1 on the board)
//     "Badge"           the count badge
//       <label>         its first child: Text with the count or "+"

#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/ref.h"
#include "platform/scene.h"

class BoosterManager : public tav::Component {
public:
    static constexpr int kBoosterCount = 5;

    std::vector<tav::Ref<tav::GameObject>> boosters;  // the five buttons, in booster order
    std::vector<int> boostersOpeningLevel;            // first level at which each button is offered; scene

    // Sets up the bar for `levelNumber`: a button whose opening level is not yet
    // reached is hidden, the others show their count from the store.
    void OpenBooster(int levelNumber);

    // The count label of button `index` (0..4), or null when the bar has none.
    tav::Text* CountLabel(int index) const;

    // What the bar shows for an owned count at a level start: "+" for none.
    static std::string CountText(int count);
};
