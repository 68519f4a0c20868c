#pragma once
// The picture of each goal type (0 Yellow ... 27 Carpet), for every window that
// shows a level's goals.

#include <array>
#include <string>
#include <vector>

#include "platform/presentation.h"

inline constexpr std::array<const char*, 28> kGoalIconNames = {
    "yellow", "red", "pink", "blue", "green", "rocket", "bomb", "paper_plane", "lighting", "bubble",
    "stone", "cake_yazdi", "mario_head", "bot_head", "bamie", "badam", "chicken", "popcorn", "sohan", "aghigh",
    "gift_box", "pistachio", "doughnut", "date", "biscuit", "sunflower_seed", "gift_box_empty", "carpet"};

// "goals/yellow", ... in goal-type order.
inline std::vector<tav::Sprite> GoalIconSprites() {
    std::vector<tav::Sprite> sprites;
    for (const char* name : kGoalIconNames) sprites.push_back(tav::Sprite{std::string("goals/") + name});
    return sprites;
}

